// The quick actions of a title, opened from its card: a card centred over the blurred page with
// the poster, the title, its facts and progress, and the actions its kind allows (favourite,
// replay of a live channel's archive, watched, lists, history removal). The sheet's only result
// is the channel, when the user chose "Replay" (the card then opens the catch-up programmes).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Velto

Popup {
    id: sheet
    objectName: "quickActionsSheet"
    required property var channel
    // What the sheet hands back to the code that opened it (read as it closes).
    property var result: null
    property bool listsOpen: false
    readonly property string language: L10n.localeName
    readonly property bool isLive: channel ? channel.isLive : false
    readonly property bool isSeries: channel ? channel.type === "series" : false
        // The window's page layer (beside the overlay that holds this sheet): what the blur samples.
    readonly property Item pageLayer: {
        const items = parent ? parent.children : []
        for (let i = 0; i < items.length; ++i)
            if (items[i] !== Overlay.overlay && items[i].visible)
                return items[i]
        return null
    }
    // 0 closed, 1 in place.
    property real shown: 0

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: false
    focus: true
    // A tap outside the card lands on the blurred layer, which closes the sheet.
    closePolicy: Popup.CloseOnEscape

    enter: Transition {
        NumberAnimation { property: "shown"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "shown"; from: sheet.shown; to: 0; duration: 220; easing.type: Easing.InCubic }
    }

    onOpened: favoriteButton.forceActiveFocus(Qt.OtherFocusReason)

    ContentQuickActionsController {
        id: actions
        channel: sheet.channel
        onFavoriteFailed: error => sheet.tell(L10n.quickFailed(error), 0)
        onWatchedEnded: (wasWatched, ok) => {
            if (ok)
                sheet.tell(wasWatched ? L10n.quickMarkedUnwatched : L10n.quickMarkedWatched, 2000)
            else
                sheet.tell(wasWatched ? L10n.quickMarkUnwatchedFailed : L10n.quickMarkWatchedFailed, 0)
        }
        onHistoryRemovalEnded: ok => sheet.tell(ok ? L10n.quickRemovedFromHistory : L10n.quickRemoveFromHistoryFailed, ok ? 2000 : 0)
    }

    AddToListController {
        id: lists
        channelId: sheet.channel ? sheet.channel.id : ""
        onChangeFailed: error => sheet.tell(L10n.quickFailed(error), 0)
        onCreated: sheet.listsOpen = true
        onCreateFailed: (error, listMade) => sheet.tell(listMade ? error : L10n.quickCreateListFailed(error), 0)
    }

    TitleNavigator {
        id: navigator
        languageCode: sheet.language
    }

    // Only while the sheet is open: an action that ends after it closed tells nothing.
    function tell(text, durationMs) {
        if (!sheet.opened)
            return
        Messenger.hideCurrentSnackBar()
        if (durationMs > 0)
            Messenger.show(text, durationMs)
        else
            Messenger.show(text)
    }

    function openDetails() {
        const id = channel.id
        sheet.close()
        navigator.openDetail(id)
    }

    readonly property string listsSubtitle: lists.tickedCount > 0 ? L10n.listItemCount(lists.tickedCount) : L10n.quickAddToList
    readonly property string percentText: L10n.quickPercentWatched(actions.progressPercent)
    readonly property bool showsProgress: actions.progressRatio > 0 && !actions.watched

    background: Item {
        objectName: "quickActionsBarrier"
        opacity: sheet.shown
        Accessible.role: Accessible.Button
        Accessible.name: L10n.quickClose
        FrostedContainer {
            anchors.fill: parent
            backdrop: sheet.pageLayer
            ground: Theme.colors.background
            sigmaX: 7
            sigmaY: 7
            color: Qt.rgba(0, 0, 0, 0.12)
        }
    }

    contentItem: Item {
        objectName: "quickActionsSheetContent"
        // Faded and slid into place: a click lands where the buttons are.
        readonly property bool inPlace: sheet.opened && sheet.shown === 1
        opacity: sheet.shown
        transform: Translate { y: (1 - sheet.shown) * sheet.height * 0.04 }

        // A tap outside the card closes the sheet (the popup's background takes no taps).
        TapHandler {
            onTapped: sheet.close()
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: Theme.spacing.m
            anchors.bottomMargin: 12 + (Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0)
            contentWidth: width
            contentHeight: Math.max(height, card.height)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            interactive: card.height > height

            // Taps beside the card, within the scroller, close the sheet too.
            TapHandler {
                onTapped: sheet.close()
            }

            FrostedContainer {
                id: card
                objectName: "quickActionsCard"
                width: Math.min(920, scroller.width)
                height: body.implicitHeight + topPadding + bottomPadding
                x: (scroller.width - width) / 2
                y: Math.max(0, (scroller.height - height) / 2)
                backdrop: sheet.pageLayer
                sigmaX: 10
                sigmaY: 10
                radius: Theme.radius.xxl
                // Opaque: the page's titles would read through a translucent card.
                color: Theme.colors.surfaceContainer
                borderWidth: Theme.sizes.outline
                borderColor: Theme.alpha(Theme.colors.onSurface, 0.08)
                leftPadding: Theme.spacing.xl
                rightPadding: Theme.spacing.xl
                topPadding: Theme.spacing.m
                bottomPadding: Theme.spacing.xl

                // Presses on the card stay on it.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                }

                ColumnLayout {
                    id: body
                    width: card.width - card.leftPadding - card.rightPadding
                    spacing: Theme.spacing.l

                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: 36
                        height: 4
                        radius: 2
                        color: Theme.alpha(Theme.colors.onSurfaceVariant, 0.4)
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacing.l

                        Rectangle {
                            id: posterFrame
                            Layout.preferredWidth: 102
                            Layout.preferredHeight: 148
                            Layout.alignment: Qt.AlignTop
                            color: Theme.colors.card
                            layer.enabled: true
                            layer.effect: OpacityMask {
                                maskSource: Rectangle {
                                    width: posterFrame.width
                                    height: posterFrame.height
                                    radius: Theme.radius.m
                                }
                            }
                            readonly property var posterUrl: sheet.channel ? sheet.channel.localizedPosterImageValue(sheet.language) : null
                            // A failed poster shows the film, as a title without one of type "live"
                            // shows the television.
                            Icon {
                                objectName: "quickActionsPosterPlaceholder"
                                anchors.centerIn: parent
                                visible: poster.status !== Image.Ready
                                name: !posterFrame.posterUrl && sheet.isLive ? "live_tv" : "movie"
                                size: Theme.sizes.iconLarge
                                color: Theme.alpha(Theme.colors.onSurface, 0.3)
                            }
                            NetImage {
                                id: poster
                                objectName: "quickActionsPoster"
                                anchors.fill: parent
                                url: posterFrame.posterUrl ? posterFrame.posterUrl : ""
                                decodeWidth: 204
                                visible: status === Image.Ready
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: Theme.spacing.m

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.spacing.m
                                StyledText {
                                    objectName: "quickActionsTitle"
                                    Layout.fillWidth: true
                                    text: sheet.channel ? sheet.channel.localizedTitle(sheet.language) : ""
                                    textStyle: Theme.type.titleLarge
                                    font.weight: Font.Bold
                                    maximumLineCount: 2
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                }
                                AppIconButton {
                                    objectName: "quickActionsClose"
                                    Layout.alignment: Qt.AlignTop
                                    iconName: "close"
                                    Accessible.name: L10n.quickClose
                                    onClicked: sheet.close()
                                }
                            }

                            Flow {
                                objectName: "quickActionsFacts"
                                Layout.fillWidth: true
                                spacing: Theme.spacing.s
                                MetaPill {
                                    objectName: "pillYear"
                                    visible: sheet.channel && sheet.channel.tmdbYear !== undefined && sheet.channel.tmdbYear !== null
                                    label: visible ? String(sheet.channel.tmdbYear) : ""
                                }
                                MetaPill {
                                    objectName: "pillKind"
                                    label: sheet.isLive ? L10n.quickKindLive : sheet.isSeries ? L10n.quickKindSeries : L10n.quickKindMovies
                                }
                                MetaPill {
                                    objectName: "pillRating"
                                    readonly property var rating: sheet.channel ? sheet.channel.tmdbRating : undefined
                                    visible: rating !== undefined && rating !== null && rating > 0
                                    label: visible ? Number(rating).toFixed(1) : ""
                                    iconName: "star_rounded"
                                    tint: Theme.colors.rating
                                }
                                MetaPill {
                                    objectName: "pillFavorite"
                                    visible: actions.favorite
                                    label: L10n.quickFavorites
                                    iconName: "favorite"
                                    tint: Theme.colors.actionFavorite
                                }
                                MetaPill {
                                    objectName: "pillWatched"
                                    visible: actions.watched || actions.progressRatio > 0
                                    label: actions.watched ? L10n.quickWatched : sheet.percentText
                                    iconName: actions.watched ? "check" : "schedule"
                                    tint: actions.watched ? Theme.colors.actionWatched : Theme.colors.onSurfaceVariant
                                }
                            }
                        }
                    }

                    StyledText {
                        objectName: "quickActionsSynopsis"
                        readonly property string synopsis: {
                            const d = sheet.channel ? sheet.channel.localizedDescriptionValue(sheet.language) : null
                            return d ? String(d).trim() : ""
                        }
                        visible: synopsis !== ""
                        Layout.fillWidth: true
                        text: synopsis
                        textStyle: Theme.type.bodyMedium
                        color: Theme.colors.onSurfaceVariant
                        maximumLineCount: 3
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }

                    T.AbstractButton {
                        id: progressPanel
                        objectName: "quickActionsProgress"
                        visible: sheet.showsProgress
                        Layout.fillWidth: true
                        implicitHeight: progressColumn.implicitHeight + 2 * Theme.spacing.m
                        activeFocusOnTab: true
                        hoverEnabled: true
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.continueWatching
                        onClicked: sheet.openDetails()
                        Keys.onPressed: event => {
                            if (!event.isAutoRepeat && (event.key === Qt.Key_Select || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                                event.accepted = true
                                sheet.openDetails()
                            }
                        }
                        background: Rectangle {
                            radius: Theme.radius.l
                            color: Theme.alpha(Theme.colors.onSurface, progressPanel.hovered || progressPanel.activeFocus ? 0.1 : 0.05)
                            border.width: progressPanel.activeFocus ? 2.4 : 0
                            border.color: Theme.alpha(Theme.colors.onSurface, 0.92)
                        }
                        contentItem: Item {
                            ColumnLayout {
                                id: progressColumn
                                anchors.fill: parent
                                anchors.margins: Theme.spacing.m
                                spacing: Theme.spacing.s
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: Theme.spacing.m
                                    Icon { name: "play_arrow" }
                                    StyledText {
                                        Layout.fillWidth: true
                                        text: L10n.continueWatching
                                        textStyle: Theme.type.titleSmall
                                        elide: Text.ElideRight
                                    }
                                    StyledText {
                                        objectName: "quickActionsProgressText"
                                        text: sheet.percentText
                                        textStyle: Theme.type.bodySmall
                                        color: Theme.colors.onSurfaceVariant
                                    }
                                    Icon { name: "chevron_right"; color: Theme.colors.onSurfaceVariant }
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    height: 6
                                    radius: 3
                                    color: Theme.alpha(Theme.colors.onSurface, 0.12)
                                    Rectangle {
                                        width: parent.width * Math.max(0, Math.min(1, actions.progressRatio))
                                        height: parent.height
                                        radius: parent.radius
                                        color: Theme.colors.primary
                                    }
                                }
                            }
                        }
                    }

                    GridLayout {
                        id: grid
                        objectName: "quickActionsGrid"
                        Layout.fillWidth: true
                        columns: actions.gridColumns(body.width)
                        columnSpacing: Theme.spacing.m
                        rowSpacing: Theme.spacing.m
                        readonly property real cellWidth: (body.width - 12 * (columns - 1)) / columns
                        TvFocus.scope: true

                        QuickActionButton {
                            id: favoriteButton
                            objectName: "quickActionsFavorite"
                            Layout.preferredWidth: grid.cellWidth
                            Layout.fillHeight: true
                            iconName: actions.favorite ? "favorite" : "favorite_border"
                            title: actions.favorite ? L10n.quickRemoveFromFavorites : L10n.quickAddToFavorites
                            subtitle: L10n.quickFavorites
                            accent: Theme.colors.actionFavorite
                            active: actions.favorite
                            busy: actions.favoriteBusy
                            enabled: !actions.favoriteLoading
                            onActivated: actions.toggleFavorite()
                        }
                        QuickActionButton {
                            objectName: "quickActionsReplay"
                            visible: actions.offersReplay
                            Layout.preferredWidth: grid.cellWidth
                            Layout.fillHeight: true
                            iconName: "replay"
                            title: L10n.quickReplay
                            subtitle: sheet.channel ? L10n.quickReplayDays(sheet.channel.tvArchiveDuration) : ""
                            accent: Theme.colors.actionReplay
                            onActivated: {
                                sheet.result = sheet.channel
                                sheet.close()
                            }
                        }
                        QuickActionButton {
                            objectName: "quickActionsWatched"
                            visible: actions.offersWatched
                            Layout.preferredWidth: grid.cellWidth
                            Layout.fillHeight: true
                            iconName: actions.watched ? "check_circle" : "check_circle_outline"
                            title: actions.watched ? L10n.quickMarkUnwatched : L10n.quickMarkWatched
                            subtitle: L10n.quickWatched
                            accent: Theme.colors.actionWatched
                            active: actions.watched
                            busy: actions.watchedBusy
                            enabled: !actions.progressLoading
                            onActivated: actions.toggleWatched()
                        }
                        QuickActionButton {
                            objectName: "quickActionsLists"
                            Layout.preferredWidth: grid.cellWidth
                            Layout.fillHeight: true
                            iconName: sheet.listsOpen || lists.tickedCount > 0 ? "playlist_add_check" : "playlist_add"
                            title: L10n.myLists
                            subtitle: sheet.listsSubtitle
                            accent: Theme.colors.actionLists
                            active: sheet.listsOpen || lists.tickedCount > 0
                            onActivated: sheet.listsOpen = !sheet.listsOpen
                        }
                        QuickActionButton {
                            objectName: "quickActionsRemoveHistory"
                            visible: actions.offersHistoryRemoval
                            Layout.preferredWidth: grid.cellWidth
                            Layout.fillHeight: true
                            iconName: "history"
                            title: L10n.quickRemoveFromHistory
                            subtitle: L10n.quickWatchHistory
                            accent: Theme.colors.actionHistory
                            busy: actions.removingHistory
                            onActivated: actions.removeFromHistory()
                        }
                    }

                    // The lists panel: cross-faded in and out, taking no space while closed.
                    ColumnLayout {
                        id: listsPanel
                        objectName: "quickActionsListsPanel"
                        Layout.fillWidth: true
                        spacing: Theme.spacing.m
                        opacity: sheet.listsOpen ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 240 } }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.spacing.m
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: Theme.spacing.xxs
                                StyledText {
                                    text: L10n.myLists
                                    textStyle: Theme.type.titleMedium
                                }
                                StyledText {
                                    text: sheet.listsSubtitle
                                    textStyle: Theme.type.bodySmall
                                    color: Theme.colors.onSurfaceVariant
                                }
                            }
                        }

                        BusySpinner {
                            objectName: "quickActionsListsLoading"
                            visible: lists.status === AddToListController.Loading
                            running: visible
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 24
                            implicitHeight: 24
                        }
                        StyledText {
                            objectName: "quickActionsListsError"
                            visible: lists.status === AddToListController.Error
                            Layout.fillWidth: true
                            text: L10n.quickListsFailed(lists.errorText)
                            color: Theme.colors.error
                            wrapMode: Text.Wrap
                        }
                        StyledText {
                            objectName: "quickActionsNoLists"
                            visible: lists.status === AddToListController.Ready && lists.listCount === 0
                            Layout.fillWidth: true
                            text: L10n.quickNoLists
                            color: Theme.colors.onSurfaceVariant
                            wrapMode: Text.Wrap
                        }
                        Flow {
                            objectName: "quickActionsListChips"
                            visible: lists.status === AddToListController.Ready && lists.listCount > 0
                            Layout.fillWidth: true
                            spacing: Theme.spacing.mNudge
                            TvFocus.scope: true
                            Repeater {
                                model: lists.lists
                                AppChip {
                                    required property int index
                                    required property var record
                                    objectName: "listChip_" + record.id
                                    activeFocusOnTab: true
                                    checked: record.ticked
                                    enabled: !record.busy
                                    iconName: record.ticked ? "check" : "playlist_add"
                                    text: L10n.quickListChip(record.name, record.itemCount)
                                    onClicked: lists.setTicked(index, !record.ticked)
                                    Keys.onPressed: event => {
                                        if (!event.isAutoRepeat && (event.key === Qt.Key_Select || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                                            event.accepted = true
                                            lists.setTicked(index, !record.ticked)
                                        }
                                    }
                                }
                            }
                        }
                        // Under the lists, or under the words that point down to it.
                        TextButton {
                            objectName: "quickActionsCreateList"
                            icon.name: "add"
                            text: L10n.quickCreateList
                            onClicked: createDialog.open()
                        }
                    }
                }
            }
        }
    }

    NameDialog {
        id: createDialog
        objectName: "quickCreateListDialog"
        titleText: L10n.quickCreateList
        hintText: L10n.quickListName
        cancelText: L10n.quickCancel
        confirmText: L10n.quickSave
        // A name of spaces only keeps the dialog open and sends nothing.
        onSubmitted: name => {
            const trimmed = name.trim()
            if (trimmed !== "" && lists.createList(trimmed))
                close()
        }
    }

    // A fact under the title: a small rounded label, optionally with an icon and a colour.
    component MetaPill: Rectangle {
        property string label
        property string iconName
        property color tint: Theme.colors.onSurfaceVariant
        implicitWidth: pillRow.implicitWidth + 2 * Theme.spacing.m
        implicitHeight: pillRow.implicitHeight + 2 * Theme.spacing.xs
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        color: Theme.alpha(tint, 0.12)
        border.width: Theme.sizes.outline
        border.color: Theme.alpha(tint, 0.3)
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: Theme.spacing.xs
            Icon {
                visible: parent.parent.iconName !== ""
                name: parent.parent.iconName
                size: Theme.sizes.iconSmall
                color: parent.parent.tint
                anchors.verticalCenter: parent.verticalCenter
            }
            StyledText {
                text: parent.parent.label
                textStyle: Theme.type.labelMedium
                color: parent.parent.tint
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // An action of the grid: icon, title and subtitle, its accent when active or focused; a busy
    // action shows a spinner in place of its icon.
    component QuickActionButton: T.AbstractButton {
        id: button
        property string iconName
        property string title
        property string subtitle
        property color accent
        property bool busy: false
        property bool active: false
        signal activated()

        implicitHeight: Math.max(72, buttonRow.implicitHeight + 2 * Theme.spacing.l)
        activeFocusOnTab: true
        hoverEnabled: true
        scale: activeFocus ? 1.02 : hovered && enabled ? 1.01 : 1
        Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        Accessible.role: Accessible.Button
        Accessible.name: title
        Accessible.selected: active
        Accessible.checkable: false
        // A double-click is one press: the click that ends it activates nothing, also when the
        // first one's action has already ended.
        property bool endsDoubleClick: false
        onPressed: endsDoubleClick = false
        onDoubleClicked: endsDoubleClick = true
        onClicked: {
            if (endsDoubleClick)
                endsDoubleClick = false
            else
                activated()
        }
        Keys.onPressed: event => {
            const activation = event.key === Qt.Key_Select || event.key === Qt.Key_Return || event.key === Qt.Key_Enter
            if (activation && enabled && !event.isAutoRepeat) {
                event.accepted = true
                activated()
            } else {
                event.accepted = false
            }
        }

        background: Rectangle {
            radius: Theme.radius.l
            color: button.active ? Theme.alpha(button.accent, 0.16) : Theme.alpha(Theme.colors.onSurface, button.hovered && button.enabled ? 0.08 : 0.05)
            border.width: button.activeFocus ? 2.4 : Theme.sizes.outline
            border.color: button.activeFocus ? Theme.alpha(Theme.colors.onSurface, 0.92)
                                             : button.active ? Theme.alpha(button.accent, 0.5) : Theme.alpha(Theme.colors.onSurface, 0.08)
            Behavior on border.width { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            BoxShadow {
                anchors.fill: parent
                z: -1
                visible: button.activeFocus
                radius: parent.radius
                color: Theme.alpha(button.accent, 0.45)
                blurRadius: 18
            }
        }
        contentItem: Item {
            opacity: button.enabled ? 1 : 0.5
            RowLayout {
                id: buttonRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: Theme.spacing.l
                anchors.rightMargin: Theme.spacing.l
                spacing: Theme.spacing.m
                Item {
                    implicitWidth: Theme.sizes.iconMedium
                    implicitHeight: Theme.sizes.iconMedium
                    Icon {
                        anchors.fill: parent
                        visible: !button.busy
                        name: button.iconName
                        color: button.accent
                    }
                    BusySpinner {
                        anchors.fill: parent
                        visible: button.busy
                        running: visible
                    }
                }
                // Outside a layout, so that the wrapped texts' heights follow the width without a
                // layout loop.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: texts.height
                    Column {
                        id: texts
                        width: parent.width
                        spacing: Theme.spacing.xxs
                        StyledText {
                            objectName: button.objectName + "Title"
                            width: parent.width
                            text: button.title
                            textStyle: Theme.type.titleSmall
                            wrapMode: Text.Wrap
                        }
                        StyledText {
                            objectName: button.objectName + "Subtitle"
                            width: parent.width
                            text: button.subtitle
                            textStyle: Theme.type.bodySmall
                            color: Theme.colors.onSurfaceVariant
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Icon {
                    name: button.active ? "check" : "chevron_right"
                    size: Theme.sizes.iconSmall
                    color: button.active ? button.accent : Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
