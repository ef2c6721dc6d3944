// The controls of the full-screen player, over the picture: a tap catcher, the next-episode
// popup, and the overlay (top bar with the back chip, the title and the media badges; the centre
// transport controls; for on-demand items the bottom bar with the seek bar, the times and the
// pills), plus the speed and the audio and subtitle pickers. It holds the page's keys: while the
// overlay is hidden they seek, play and pause, leave, or bring it back.
//
// `host` is the page's controller (a PlayerControlsHost; PlayerControlsHost.h lists what is read
// of it); `backdrop` is what the frosted panels blur (the video view).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Window
import Velto

FocusScope {
    id: root
    objectName: "playerControls"
    property QtObject host: null
    property Item backdrop: null
    readonly property alias controller: controls

    readonly property bool live: host ? host.live : false
    readonly property real positionMs: host ? host.position : 0
    readonly property real durationMs: host ? host.duration : 0
    readonly property bool replay: host ? host.replay === true : false

    // Layout by window width: television 1200 and wider, rail 840-1199, phone below.
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property bool largeLayout: Responsive.largeScreen(Window.width, Window.height)
    readonly property real sidePadding: tvLayout ? Theme.spacing.page : largeLayout ? Theme.spacing.xxxl : Theme.spacing.l
    readonly property real sideButton: tvLayout ? 64 : largeLayout ? 56 : 48
    readonly property real playButton: tvLayout ? 88 : largeLayout ? 76 : 64
    // On phones the pills show their icons only (their texts stay their accessible names).
    readonly property bool compactPills: !largeLayout
    readonly property color white: "white"

    focus: true

    PlayerControlsController {
        id: controls
        host: root.host
        player: root.host ? root.host.player : null
        onFocusRequested: playPause.forceActiveFocus(Qt.TabFocusReason)
        onShowControlsChanged: {
            if (!showControls)
                root._reclaimFocus(overlay)
            else
                Qt.callLater(root._focusShownControls)
        }
        onPickerChanged: {
            if (picker === PlayerControlsController.None)
                pickerDialog.close()
            else
                pickerDialog.open()
        }
    }

    // A control that hides gives the focus back: to play/pause while the overlay shows (ringed
    // when the control that had it was reached by keys), else to the page, which then holds the
    // keys.
    function _reclaimFocus(part) {
        const focused = Window.activeFocusItem
        for (let item = focused; item; item = item.parent) {
            if (item !== part)
                continue
            if (part !== overlay && controls.showControls)
                playPause.forceActiveFocus(focused.visualFocus ? Qt.TabFocusReason : Qt.OtherFocusReason)
            else
                keySink.forceActiveFocus()
            return
        }
    }

    // The overlay came back by a tap or by the page: the focus, which the page held, goes to
    // play/pause without its ring (a key that brought it back has already put it there, ringed).
    function _focusShownControls() {
        if (controls.showControls && keySink.activeFocus)
            playPause.forceActiveFocus(Qt.OtherFocusReason)
    }

    Keys.onPressed: event => {
        event.accepted = controls.handleKey(event.key, event.isAutoRepeat)
    }

    // Holds the focus while no control does.
    Item {
        id: keySink
        objectName: "playerKeySink"
    }

    // A tap outside the controls shows or hides them.
    MouseArea {
        objectName: "playerTapArea"
        anchors.fill: parent
        onClicked: controls.toggleControls()
    }

    NextEpisodePopup {
        id: popup
        host: root.host
        controller: controls
        backdrop: root.backdrop
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: Theme.spacing.xxl
        anchors.bottomMargin: 100
        width: Math.min(380, root.width - 2 * Theme.spacing.xxl)
        onVisibleChanged: if (!visible) root._reclaimFocus(popup)
    }

    Item {
        id: overlay
        objectName: "playerOverlayControls"
        anchors.fill: parent
        opacity: controls.showControls ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
        }

        // --- top bar ---
        Item {
            id: topBar
            objectName: "playerTopBar"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: backChip.height + 2 * root.sidePadding * 0.75 + Theme.spacing.xxl

            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.75) }
                    GradientStop { position: 1.0; color: "transparent" }
                }
            }

            T.AbstractButton {
                id: backChip
                objectName: "playerBackChip"
                x: root.sidePadding
                y: root.sidePadding * 0.75
                width: Math.min(implicitWidth, topBar.width - 2 * root.sidePadding - (liveBadge.visible ? liveBadge.width + Theme.spacing.l : 0))
                implicitWidth: leftPadding + rightPadding + chipRow.implicitWidth
                implicitHeight: topPadding + bottomPadding + chipRow.implicitHeight
                leftPadding: Theme.spacing.s
                rightPadding: Theme.spacing.xl
                topPadding: Theme.spacing.s
                bottomPadding: Theme.spacing.s
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: L10n.controlsGoBack
                onClicked: controls.exit()
                Keys.onPressed: event => root._activateOnKey(event, backChip)

                background: FrostedContainer {
                    backdrop: root.backdrop
                    sigmaX: 12
                    sigmaY: 12
                    radius: height / 2
                    color: backChip.hovered ? Qt.rgba(0, 0, 0, 0.55) : Qt.rgba(0, 0, 0, 0.4)
                    borderWidth: Theme.sizes.outline
                    borderColor: Qt.rgba(1, 1, 1, 0.12)
                }
                contentItem: RowLayout {
                    id: chipRow
                    spacing: Theme.spacing.mNudge
                    Rectangle {
                        Layout.preferredWidth: root.tvLayout ? Theme.sizes.control : Theme.sizes.compactControl
                        Layout.preferredHeight: Layout.preferredWidth
                        radius: width / 2
                        color: Qt.rgba(1, 1, 1, 0.12)
                        Icon {
                            anchors.centerIn: parent
                            name: "arrow_back"
                            size: root.tvLayout ? Theme.sizes.iconMedium : Theme.sizes.iconDense
                            color: root.white
                        }
                    }
                    ColumnLayout {
                        spacing: 0
                        Layout.fillWidth: true
                        StyledText {
                            objectName: "playerTitle"
                            Layout.fillWidth: true
                            textStyle: root.tvLayout ? Theme.type.titleLarge : Theme.type.titleMedium
                            weight: Font.DemiBold
                            color: root.white
                            text: root.host ? root.host.title : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        StyledText {
                            objectName: "playerMediaBadges"
                            Layout.fillWidth: true
                            visible: text !== ""
                            textStyle: Theme.type.labelMedium
                            color: Qt.rgba(1, 1, 1, 0.72)
                            text: root.host && root.host.mediaInfo ? root.host.mediaInfo.join(" • ") : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }

            Rectangle {
                id: liveBadge
                objectName: "playerLiveBadge"
                visible: root.live
                anchors.right: parent.right
                anchors.rightMargin: root.sidePadding
                anchors.verticalCenter: backChip.verticalCenter
                width: liveRow.implicitWidth + 2 * Theme.spacing.m
                height: liveRow.implicitHeight + 2 * Theme.spacing.sNudge
                radius: Theme.radius.s
                color: Theme.colors.live
                Accessible.role: Accessible.StaticText
                Accessible.name: L10n.controlsLiveBroadcast
                Row {
                    id: liveRow
                    anchors.centerIn: parent
                    spacing: Theme.spacing.sNudge
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: width / 2
                        color: root.white
                    }
                    StyledText {
                        textStyle: Theme.type.labelLarge
                        weight: Font.Bold
                        color: root.white
                        text: L10n.controlsLive
                        font.capitalization: Font.AllUppercase
                        letterSpacing: 1
                    }
                }
            }
        }

        // --- centre controls ---
        FrostedContainer {
            id: centrePanel
            objectName: "playerCentreControls"
            anchors.centerIn: parent
            backdrop: root.backdrop
            sigmaX: 16
            sigmaY: 16
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.35)
            borderWidth: Theme.sizes.outline
            borderColor: Qt.rgba(1, 1, 1, 0.1)
            padding: root.tvLayout ? Theme.spacing.l : Theme.spacing.m
            width: centreRow.implicitWidth + leftPadding + rightPadding
            height: centreRow.implicitHeight + topPadding + bottomPadding

            Row {
                id: centreRow
                spacing: root.tvLayout ? Theme.spacing.xxxl : Theme.spacing.xxl
                CenterActionButton {
                    objectName: "playerBackward"
                    visible: !root.live
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: root.sideButton
                    iconName: "replay_10"
                    label: L10n.controlsBackward10
                    onClicked: controls.seekRelative(-10)
                }
                CenterActionButton {
                    id: playPause
                    objectName: "playerPlayPause"
                    anchors.verticalCenter: parent.verticalCenter
                    primary: true
                    focus: true
                    diameter: root.playButton
                    iconName: root.host && root.host.playing ? "pause" : "play_arrow"
                    label: root.host && root.host.playing ? L10n.controlsPause : L10n.controlsPlay
                    onClicked: controls.togglePlayback()
                }
                CenterActionButton {
                    objectName: "playerForward"
                    visible: !root.live
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: root.sideButton
                    iconName: "forward_10"
                    label: L10n.controlsForward10
                    onClicked: controls.seekRelative(10)
                }
            }
        }

        // --- bottom bar (on-demand items) ---
        Item {
            id: bottomBar
            objectName: "playerBottomBar"
            visible: !root.live
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: bottomColumn.implicitHeight + root.sidePadding * 0.75 + Theme.spacing.section

            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.8) }
                }
            }

            ColumnLayout {
                id: bottomColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: root.sidePadding
                anchors.rightMargin: root.sidePadding
                anchors.bottomMargin: root.sidePadding * 0.75
                spacing: Theme.spacing.xs

                T.Slider {
                    id: seekBar
                    objectName: "playerSeekBar"
                    // A replay seeks by opening a new address: a drag only moves the shown
                    // position (-1 while none is dragged) and the release seeks once.
                    property real dragPositionMs: -1
                    readonly property real shownDuration: Math.round(root.durationMs)
                    readonly property real shownPosition: Math.round(dragPositionMs >= 0 ? dragPositionMs : root.positionMs)
                    Layout.fillWidth: true
                    implicitHeight: Theme.sizes.denseControl
                    from: 0
                    to: shownDuration >= 1 ? shownDuration : 1
                    value: shownDuration >= 1 ? Math.max(0, Math.min(shownPosition, shownDuration)) : 0
                    stepSize: 10000
                    focusPolicy: Qt.StrongFocus
                    live: true
                    Accessible.name: L10n.controlsSeekBar(controls.formatDuration(shownPosition), controls.formatDuration(shownDuration))
                    onMoved: {
                        if (root.replay && pressed) {
                            dragPositionMs = value
                            controls.startHideTimer()
                        } else {
                            controls.seekTo(Math.round(value))
                        }
                    }
                    onPressedChanged: {
                        if (pressed || dragPositionMs < 0)
                            return
                        const target = Math.round(dragPositionMs)
                        controls.seekTo(target)
                        dragPositionMs = -1
                    }

                    background: Item {
                        x: seekBar.leftPadding
                        y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                        width: seekBar.availableWidth
                        height: seekBar.pressed || seekBar.hovered ? 6 : 4
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.25)
                        }
                        Rectangle {
                            objectName: "playerSeekBarPlayed"
                            width: seekBar.visualPosition * parent.width
                            height: parent.height
                            radius: height / 2
                            color: Theme.colors.playerProgress
                        }
                    }
                    handle: Rectangle {
                        x: seekBar.leftPadding + seekBar.visualPosition * (seekBar.availableWidth - width)
                        y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                        width: seekBar.pressed ? 18 : 14
                        height: width
                        radius: width / 2
                        color: Theme.colors.playerProgress
                        border.width: 2
                        border.color: root.white
                        PlayerFocusRing {
                            anchors.fill: parent
                            radius: width / 2
                            shown: seekBar.visualFocus
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: root.compactPills ? Theme.spacing.s : Theme.spacing.m

                    StyledText {
                        objectName: "playerTimes"
                        textStyle: Theme.type.labelLarge
                        color: root.white
                        text: controls.formatDuration(seekBar.shownPosition) + " / " + controls.formatDuration(seekBar.shownDuration)
                    }
                    BottomPill {
                        objectName: "playerNextEpisodePill"
                        visible: root.host ? root.host.hasNextEpisode : false
                        iconName: "skip_next"
                        label: L10n.controlsNextEpisode
                        onClicked: controls.playNextEpisode()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    BottomPill {
                        objectName: "playerTracksPill"
                        iconName: "music_note"
                        label: L10n.controlsAudioSubtitles
                        onClicked: controls.showAudioAndSubtitlePicker()
                    }
                    BottomPill {
                        objectName: "playerSpeedPill"
                        iconName: "speed"
                        label: controls.speedLabel
                        // A chosen rate is short enough to show even on phones.
                        showText: !root.compactPills || controls.playbackSpeed !== 1.0
                        onClicked: controls.showSpeedPicker()
                    }
                }
            }
        }
    }

    PlayerPickerDialog {
        id: pickerDialog
        controller: controls
    }

    // Select and Enter press a focused control once per press (Space is the buttons' own key).
    function _activateOnKey(event, button) {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
            event.accepted = true
            button.clicked()
        }
    }

    component CenterActionButton: T.AbstractButton {
        id: action
        property real diameter: 56
        property string iconName
        property string label
        property bool primary: false
        implicitWidth: diameter
        implicitHeight: diameter
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: label
        ToolTip.visible: hovered && !primary
        ToolTip.text: label
        ToolTip.delay: 600
        Keys.onPressed: event => root._activateOnKey(event, action)

        background: Rectangle {
            radius: width / 2
            color: action.primary ? (action.down ? Theme.colors.playerButtonPressed : root.white)
                                  : Qt.rgba(1, 1, 1, action.down ? 0.28 : action.hovered ? 0.2 : 0.12)
        }
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: action.iconName
                size: Math.round(action.diameter * (action.primary ? 0.55 : 0.5))
                color: action.primary ? "black" : root.white
            }
        }
        PlayerFocusRing {
            anchors.fill: parent
            radius: width / 2
            shown: action.visualFocus
        }
    }

    component BottomPill: T.AbstractButton {
        id: pill
        property string iconName
        property string label
        property bool showText: !root.compactPills
        implicitHeight: root.tvLayout ? Theme.sizes.control : Theme.sizes.compactControl
        implicitWidth: leftPadding + rightPadding + pillRow.implicitWidth
        leftPadding: showText ? Theme.spacing.lNudge : Theme.spacing.mNudge
        rightPadding: showText ? Theme.spacing.l : Theme.spacing.mNudge
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        text: label
        Accessible.role: Accessible.Button
        Accessible.name: label
        ToolTip.visible: hovered && !showText
        ToolTip.text: label
        ToolTip.delay: 600
        Keys.onPressed: event => root._activateOnKey(event, pill)

        background: FrostedContainer {
            backdrop: root.backdrop
            sigmaX: 10
            sigmaY: 10
            radius: height / 2
            color: Qt.rgba(1, 1, 1, pill.down ? 0.26 : pill.hovered ? 0.2 : 0.12)
            borderWidth: Theme.sizes.outline
            borderColor: Qt.rgba(1, 1, 1, 0.14)
        }
        contentItem: Item {
            implicitWidth: pillRow.implicitWidth
            implicitHeight: pillRow.implicitHeight
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: Theme.spacing.sNudge
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: pill.iconName
                    size: Theme.sizes.iconCompact
                    color: root.white
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: pill.showText
                    textStyle: Theme.type.labelLarge
                    color: root.white
                    text: pill.label
                }
            }
        }
        PlayerFocusRing {
            anchors.fill: parent
            radius: height / 2
            shown: pill.visualFocus
        }
    }
}
