// The next-episode card of the player: shown while the page's countdown runs, it reads "Playing in
// N..." and offers Cancel and Play Now. It never takes the focus by itself; the arrow keys reach
// its buttons, which form one group. Keys reaching it from a focused button: Left and Right move
// between the two, Select and Enter press the focused one, Escape and Back cancel the countdown;
// any other key goes on to the page.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velto

FocusScope {
    id: popup
    objectName: "nextEpisodePopup"
    property QtObject host: null
    property PlayerControlsController controller: null
    property Item backdrop: null
    // The count reads 10 down to 1; at 0 the page is already moving on.
    readonly property int countdown: Math.max(1, host ? host.autoPlayCountdown : 1)

    visible: host ? host.nextEpisodePopupVisible : false
    height: card.implicitHeight
    TvFocus.scope: true

    Keys.onPressed: event => {
        if (event.isAutoRepeat) {
            event.accepted = false
            return
        }
        switch (event.key) {
        case Qt.Key_Left:
            cancelButton.forceActiveFocus(Qt.TabFocusReason)
            break
        case Qt.Key_Right:
            playNowButton.forceActiveFocus(Qt.TabFocusReason)
            break
        case Qt.Key_Select:
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (cancelButton.activeFocus)
                popup.controller.cancelAutoPlay()
            else if (playNowButton.activeFocus)
                popup.controller.playNow()
            break
        case Qt.Key_Escape:
        case Qt.Key_Back:
            popup.controller.cancelAutoPlay()
            break
        default:
            event.accepted = false
            return
        }
        event.accepted = true
    }

    FrostedContainer {
        id: card
        anchors.fill: parent
        backdrop: popup.backdrop
        sigmaX: 18
        sigmaY: 18
        radius: Theme.radius.xl
        color: Theme.alpha(Theme.colors.playerPanel, 0.72)
        borderWidth: Theme.sizes.outline
        borderColor: Qt.rgba(1, 1, 1, 0.12)
        padding: Theme.spacing.l
        implicitHeight: content.implicitHeight + topPadding + bottomPadding

        ColumnLayout {
            id: content
            width: parent.width
            spacing: Theme.spacing.lNudge

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.m
                Rectangle {
                    Layout.preferredWidth: Theme.sizes.control
                    Layout.preferredHeight: Theme.sizes.control
                    radius: width / 2
                    color: Theme.colors.playerAccent
                    Icon {
                        anchors.centerIn: parent
                        name: "skip_next"
                        size: Theme.sizes.iconMedium
                        color: "white"
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    StyledText {
                        objectName: "nextEpisodeTitle"
                        Layout.fillWidth: true
                        textStyle: Theme.type.titleMedium
                        weight: Font.DemiBold
                        color: "white"
                        text: L10n.controlsNextEpisode
                        elide: Text.ElideRight
                    }
                    StyledText {
                        objectName: "nextEpisodePlayingIn"
                        Layout.fillWidth: true
                        textStyle: Theme.type.bodySmall
                        color: Qt.rgba(1, 1, 1, 0.7)
                        text: L10n.controlsPlayingIn(String(popup.countdown))
                        elide: Text.ElideRight
                    }
                }
                Rectangle {
                    Layout.preferredWidth: counter.implicitWidth + 2 * Theme.spacing.s
                    Layout.preferredHeight: 28
                    radius: Theme.radius.s
                    color: Qt.rgba(1, 1, 1, 0.12)
                    StyledText {
                        id: counter
                        objectName: "nextEpisodeCounter"
                        anchors.centerIn: parent
                        textStyle: Theme.type.labelLarge
                        weight: Font.Bold
                        color: "white"
                        text: popup.countdown + "s"
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.spacing.mNudge
                NextEpisodePopupButton {
                    id: cancelButton
                    objectName: "nextEpisodeCancel"
                    text: L10n.controlsCancel
                    onClicked: popup.controller.cancelAutoPlay()
                }
                NextEpisodePopupButton {
                    id: playNowButton
                    objectName: "nextEpisodePlayNow"
                    primary: true
                    iconName: "play_arrow"
                    text: L10n.controlsPlayNow
                    onClicked: popup.controller.playNow()
                }
            }
        }
    }

    component NextEpisodePopupButton: T.AbstractButton {
        id: button
        property bool primary: false
        property string iconName
        implicitHeight: Theme.sizes.compactControl
        implicitWidth: leftPadding + rightPadding + buttonRow.implicitWidth
        leftPadding: iconName !== "" ? Theme.spacing.m : Theme.spacing.l
        rightPadding: Theme.spacing.l
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: text

        background: Rectangle {
            radius: height / 2
            color: button.primary ? (button.down ? Theme.colors.playerAccentPressed : Theme.colors.playerAccent) : Qt.rgba(1, 1, 1, button.down ? 0.2 : button.hovered ? 0.14 : 0.08)
            border.width: button.primary ? 0 : Theme.sizes.outline
            border.color: Qt.rgba(1, 1, 1, 0.22)
        }
        contentItem: Item {
            implicitWidth: buttonRow.implicitWidth
            implicitHeight: buttonRow.implicitHeight
            Row {
                id: buttonRow
                anchors.centerIn: parent
                spacing: Theme.spacing.xs
                Icon {
                    visible: button.iconName !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    name: button.iconName
                    size: Theme.sizes.iconCompact
                    color: "white"
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: Theme.type.labelLarge
                    weight: Font.DemiBold
                    color: "white"
                    text: button.text
                }
            }
        }
        PlayerFocusRing {
            anchors.fill: parent
            radius: height / 2
            shown: button.visualFocus
        }
    }
}
