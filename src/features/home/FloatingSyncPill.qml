// The small capsule over a page's rows that says a synchronisation still runs; it takes no
// pointer input, so the rows below it stay usable. Place it over the page: it sits at the top
// right corner.
import QtQuick
import Velto

Item {
    id: root
    property string label
    property color accent: Theme.colors.primary

    anchors.fill: parent
    enabled: false

    Item {
        objectName: "floatingSyncPill"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 64
        anchors.rightMargin: Theme.spacing.m
        width: capsule.width
        height: capsule.height

        BoxShadow {
            anchors.fill: parent
            color: Theme.alpha("black", 0.18)
            blurRadius: 14
            offsetY: 8
            radius: height / 2
        }
        Rectangle {
            id: capsule
            width: row.implicitWidth + 24
            height: row.implicitHeight + 16
            radius: height / 2
            color: Theme.alpha(Theme.colors.surface, 0.92)
            border.width: 1
            border.color: Theme.alpha(root.accent, 0.28)
            Row {
                id: row
                anchors.centerIn: parent
                spacing: Theme.spacing.s
                BusySpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    lineWidth: 2
                    color: root.accent
                }
                StyledText {
                    objectName: "floatingSyncPillLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.label
                    textStyle: Theme.type.bodySmall
                    weight: 700
                }
            }
        }
    }
}
