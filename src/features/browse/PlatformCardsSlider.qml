// The strip of streaming-platform cards of a Movies or Series tab: one wide card per platform with
// its backdrop, logo, name and number of titles. Choosing a card filters the grid by it, choosing
// the card that is on again clears the filter. It takes no room while the platforms load, when
// they fail, when there are none, and for live channels.
import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Velto

Item {
    id: slider
    objectName: "platformCardsSlider"
    // "movie" or "series" ("live" shows nothing).
    property string channelType
    // The id of the platform the grid is filtered by, or null.
    property var selectedProviderId: null
    // The host's choice: a platform id, or null to clear the filter.
    signal providerSelected(var providerId)

    readonly property alias controller: controller
    readonly property bool shown: slider.controller.count > 0

    visible: shown
    implicitHeight: shown ? 90 : 0

    PlatformCardsController {
        id: controller
        channelType: slider.channelType
        languageCode: L10n.localeName
    }

    // One platform: the backdrop (or a plain box), a shade, the logo, the name and the count; a
    // border in the primary colour while it is the one that is on.
    component PlatformCard: TvFocusable {
        id: card
        required property var provider
        property bool isSelected: false
        width: 160
        height: 80
        borderRadius: Theme.radius.m
        Accessible.role: Accessible.Button
        Accessible.name: provider.name

        Rectangle {
            anchors.fill: parent
            radius: Theme.radius.m
            color: "transparent"
            border.width: card.isSelected ? 2 : 0
            border.color: Theme.colors.primary

            Item {
                id: picture
                anchors.fill: parent
                anchors.margins: parent.border.width
                readonly property real radius: card.isSelected ? Theme.radius.m - 2 : Theme.radius.m
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: picture.width
                        height: picture.height
                        radius: picture.radius
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    color: Theme.colors.surfaceContainerHighest
                }
                NetImage {
                    objectName: "platformBackdrop"
                    anchors.fill: parent
                    url: card.provider.backdropUrl ? card.provider.backdropUrl : ""
                    decodeWidth: 2 * card.width
                    visible: status === Image.Ready
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0.4; color: "transparent" }
                        GradientStop { position: 1.0; color: Theme.alpha("black", 0.6) }
                    }
                }
                NetImage {
                    objectName: "platformLogo"
                    anchors.centerIn: parent
                    height: 28
                    width: status === Image.Ready && implicitHeight > 0 ? implicitWidth * height / implicitHeight : height
                    url: card.provider.logoUrl
                    fillMode: Image.PreserveAspectFit
                    visible: url !== "" && status === Image.Ready
                }
                StyledText {
                    objectName: "platformName"
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacing.s
                    anchors.right: countPill.left
                    anchors.rightMargin: Theme.spacing.xs
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Theme.spacing.sNudge
                    text: card.provider.name
                    textStyle: Theme.type.labelMedium
                    weight: Font.Bold
                    color: "white"
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: countPill
                    objectName: "platformCount"
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacing.s
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Theme.spacing.sNudge
                    width: countText.implicitWidth + 2 * Theme.spacing.sNudge
                    height: countText.implicitHeight + Theme.spacing.xxs
                    radius: Theme.radius.s
                    color: Theme.alpha("black", 0.5)
                    StyledText {
                        id: countText
                        anchors.centerIn: parent
                        text: String(card.provider.count)
                        textStyle: Theme.type.labelSmall
                        color: "white"
                    }
                }
            }
        }
    }

    HorizontalScrollView {
        anchors.fill: parent
        ListView {
            id: list
            objectName: "platformCards"
            orientation: ListView.Horizontal
            spacing: Theme.spacing.s
            leftMargin: Theme.spacing.m
            rightMargin: Theme.spacing.m
            clip: true
            TvFocus.scope: true
            model: slider.controller.platforms
            delegate: Item {
                id: slot
                required property var modelData
                required property int index
                width: card.width
                height: ListView.view ? ListView.view.height : 0
                PlatformCard {
                    id: card
                    objectName: "platformCard_" + slot.modelData.id
                    anchors.verticalCenter: parent.verticalCenter
                    provider: slot.modelData
                    isSelected: slider.selectedProviderId !== null && slider.selectedProviderId === slot.modelData.id
                    onTap: slider.providerSelected(slider.controller.choose(slot.modelData.id, slider.selectedProviderId))
                }
            }
        }
    }
}
