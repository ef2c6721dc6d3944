// The "See All" text button at the end of a row's heading (phone and rail layouts): the primary
// colour with a chevron, a frame while focused. Announced with the name of what it opens.
import QtQuick
import QtQuick.Window
import Velto

TvFocusable {
    id: button
    objectName: "seeAllButton"
    // Named in the spoken label ("See all Action").
    property string categoryName
    customLook: true
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    Accessible.role: Accessible.Button
    Accessible.name: categoryName !== "" ? L10n.rowSeeAllOf(categoryName) : L10n.rowSeeAll

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius.s
        color: "transparent"
        border.width: button.isFocused ? (button.tvLayout ? 2.5 : 2) : 0
        border.color: button.tvLayout ? "white" : Theme.colors.primary
        Behavior on border.width { NumberAnimation { duration: 200 } }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacing.xxs
        opacity: button.isFocused ? 1 : 0.8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.rowSeeAll
            color: Theme.colors.primary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.labelLarge.size
            font.weight: Font.DemiBold
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: Theme.sizes.iconSmall
            color: Theme.colors.primary
        }
    }
}
