// The app bar of the themes: flat (also with content under it), the page background colour,
// a title in 24 / 800 with letter spacing -0.5 (a page may set another size), an optional back
// button and actions at the end.
import QtQuick
import QtQuick.Layouts
import Velto

Rectangle {
    id: bar
    property string title
    property bool showBack: false
    property real titleSize: Theme.shapes.appBarTitleFont.pixelSize
    default property alias actions: actionRow.data
    signal back()

    implicitHeight: Theme.sizes.appBar
    color: Theme.colors.appBarBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? Theme.spacing.xs : Theme.spacing.l
        anchors.rightMargin: Theme.spacing.xs
        spacing: Theme.spacing.xs
        AppIconButton {
            objectName: "appBarBack"
            visible: bar.showBack
            iconName: "arrow_back"
            iconColor: Theme.colors.appBarForeground
            onClicked: bar.back()
        }
        Text {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            text: bar.title
            font.family: Theme.shapes.appBarTitleFont.family
            font.weight: Theme.shapes.appBarTitleFont.weight
            font.letterSpacing: Theme.shapes.appBarTitleFont.letterSpacing
            font.pixelSize: bar.titleSize
            color: Theme.colors.appBarForeground
            elide: Text.ElideRight
        }
        Row {
            id: actionRow
            spacing: 0
        }
    }
}
