// The heading line of a row: its title, announced as a heading, and an optional action at the
// right end. Inset by the layout's side padding, 24 px above and 12 px below.
import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Velto

Item {
    id: header
    property string title
    // Made at the right end when given (a "See All" button, say).
    property Component action: null
    property real topSpace: 24
    property real bottomSpace: 12
    property real rightInset: Responsive.sidePadding(Window.width, Window.height)
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    implicitHeight: line.implicitHeight + topSpace + bottomSpace

    RowLayout {
        id: line
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: header.topSpace
        anchors.leftMargin: Responsive.sidePadding(header.Window.width, header.Window.height)
        anchors.rightMargin: header.rightInset
        spacing: Theme.spacing.m
        Text {
            objectName: "sectionTitle"
            Layout.fillWidth: true
            text: header.title
            elide: Text.ElideRight
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: header.tvLayout ? 20 : Theme.type.titleMedium.size
            font.weight: Font.Bold
            font.letterSpacing: -0.3
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Loader {
            objectName: "sectionAction"
            active: header.action !== null
            visible: active
            sourceComponent: header.action
        }
    }
}
