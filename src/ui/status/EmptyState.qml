// The shared view of an empty list: a large grey icon, a title and a subtitle, and an action
// button when both its label and a handler of `action` are given.
import QtQuick
import QtQuick.Layouts
import Velto

StatusViewBase {
    id: root
    property string icon
    property string title
    property string subtitle
    property string actionLabel
    // The action button raises `action`; it shows only with a label and a handler (onAction).

    implicitWidth: column.implicitWidth + 2 * Theme.spacing.xxxl
    implicitHeight: column.implicitHeight + 2 * Theme.spacing.xxxl

    ColumnLayout {
        id: column
        width: Math.max(0, root.width - 2 * Theme.spacing.xxxl)
        x: Theme.spacing.xxxl
        y: Theme.spacing.xxxl + Math.max(0, (root.height - 2 * Theme.spacing.xxxl - implicitHeight) / 2)
        spacing: 0

        Icon {
            objectName: "emptyIcon"
            Layout.alignment: Qt.AlignHCenter
            name: root.icon
            size: Theme.sizes.iconDisplayLarge
            color: Theme.colors.mutedDark
        }
        StyledText {
            objectName: "emptyTitle"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing.l
            text: root.title
            textStyle: Theme.type.titleMedium
            color: Theme.colors.mutedLight
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        StyledText {
            objectName: "emptySubtitle"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing.s
            text: root.subtitle
            textStyle: Theme.type.bodySmall
            color: Theme.colors.mutedDark
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FilledButton {
            objectName: "emptyAction"
            visible: root.actionLabel !== "" && root.actionHandled
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacing.xxl
            iconName: "add"
            text: root.actionLabel
            onClicked: root.action()
        }
    }
}
