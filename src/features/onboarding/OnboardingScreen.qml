// Onboarding of an account without any source: three introduction pages, then the set-up of the
// first source (an Xtream server or an M3U playlist). The source is checked with its provider,
// created, its first synchronisation starts in the background and the first-profile page opens
// at once.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

FocusScope {
    id: page
    property RouteEntry route

    OnboardingController {
        id: controller
        route: page.route
    }

    // Index of the page shown (0 to 3): the one value the marks, Skip, Next and the focus follow.
    // Every move of the pager sets it as the page passes: a swipe, Next, Skip and the arrow keys.
    property int currentPage: 0
    readonly property int pageCount: 4
    readonly property int setupPage: 3

    // The page a running move goes to.
    property int targetPage: 0

    function goToPage(index, duration) {
        if (index < 0 || index >= pageCount || pager.width <= 0)
            return
        targetPage = index
        move.stop()
        // Where the page lies: after a new width the view may count its content from another origin.
        move.to = pager.originX + index * pager.width
        move.duration = duration
        move.start()
    }
    // One page on from the page shown, or from the one a running move goes to.
    function stepPage(step) {
        goToPage((move.running ? targetPage : currentPage) + step, 300)
    }
    function nextPage() {
        if (currentPage < setupPage)
            stepPage(1)
    }
    function skipToSetup() {
        goToPage(setupPage, 400)
    }

    // The button that had the focus is gone on the set-up page: the chosen source type takes it;
    // back on an introduction page, Next takes it from the form.
    onCurrentPageChanged: {
        if (currentPage === setupPage)
            Qt.callLater(focusSourceType)
        else if (!next.activeFocus && !skip.activeFocus)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    function focusSourceType() {
        const segment = sourceType.buttons.itemAt(sourceType.currentIndex)
        if (segment && !controller.isSubmitting)
            segment.forceActiveFocus(Qt.TabFocusReason)
    }

    // Left and Right that nothing on the page took turn the pages one at a time (on the set-up
    // page, once they find no other control of the form that way).
    Keys.onPressed: event => {
        const step = event.key === Qt.Key_Right ? 1 : event.key === Qt.Key_Left ? -1 : 0
        if (step === 0 || controller.isSubmitting
                || (event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
            return
        event.accepted = true
        if (currentPage === setupPage && !move.running && setup.TvFocus.moveFocus(step > 0 ? TvFocus.Right : TvFocus.Left))
            return
        stepPage(step)
    }

    // An error shown on the set-up page is scrolled into view with the button under it, once the
    // form has been laid out around it (the layouts settle before the window's next frame is drawn).
    property bool revealPending: false
    Connections {
        target: controller
        function onStateChanged() {
            if (controller.errorMessage !== "" && !controller.isSubmitting)
                page.revealPending = true
        }
    }
    Connections {
        target: page.Window.window
        enabled: page.revealPending
        function onAfterAnimating() {
            page.revealPending = false
            page.revealError()
        }
    }
    function revealError() {
        if (!errorBox.visible)
            return
        const top = errorBox.mapToItem(setup.contentItem, 0, 0).y - Theme.spacing.l
        const bottom = submit.mapToItem(setup.contentItem, 0, submit.height).y + Theme.spacing.l
        let y = setup.contentY
        if (bottom > y + setup.height)
            y = bottom - setup.height
        // A message taller than the page keeps its beginning in view.
        if (top < y)
            y = top
        setup.contentY = Math.max(0, Math.min(y, setup.contentHeight - setup.height))
    }

    component FeaturePageView: Item {
        id: feature
        property string icon
        property color color
        property string title
        property string description

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.spacing.page
            anchors.rightMargin: Theme.spacing.page
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 120
                implicitHeight: 120
                radius: width / 2
                color: Theme.alpha(feature.color, 0.15)
                Icon {
                    anchors.centerIn: parent
                    name: feature.icon
                    size: Theme.sizes.iconDisplayMedium
                    color: feature.color
                }
            }
            StyledText {
                objectName: "featureTitle"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.section
                text: feature.title
                textStyle: Theme.type.headlineSmall
                weight: 700
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            StyledText {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                text: feature.description
                textStyle: Theme.type.bodyLarge
                lineHeightFactor: 1.5
                color: Theme.alpha(Theme.colors.onSurface, 0.7)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }

    component EyeButton: Item {
        implicitWidth: Theme.sizes.compactControl
        implicitHeight: Theme.sizes.compactControl
        Icon {
            anchors.centerIn: parent
            name: controller.obscurePassword ? "visibility_off" : "visibility"
            size: Theme.sizes.iconDense
            color: Theme.colors.onSurfaceVariant
        }
        MouseArea {
            objectName: "passwordVisibility"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: controller.toggleObscurePassword()
        }
        Accessible.role: Accessible.Button
        Accessible.name: controller.obscurePassword ? L10n.onboardingShowPassword : L10n.onboardingHidePassword
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Skip, except on the set-up page and while submitting.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.sizes.touchTarget
            AbstractButton {
                id: skip
                objectName: "onboardingSkip"
                visible: page.currentPage !== page.setupPage && !controller.isSubmitting
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacing.s
                anchors.verticalCenter: parent.verticalCenter
                padding: Theme.spacing.m
                onClicked: page.skipToSetup()
                Keys.onReturnPressed: page.skipToSetup()
                Keys.onEnterPressed: page.skipToSetup()
                background: Rectangle {
                    radius: Theme.radius.xl
                    color: Theme.alpha(Theme.colors.primary, skip.down ? 0.12 : skip.hovered || skip.visualFocus ? 0.08 : 0)
                    FocusRing {
                        target: skip
                        targetRadius: parent.radius
                    }
                }
                contentItem: StyledText {
                    text: L10n.onboardingSkip
                    textStyle: Theme.type.labelLarge
                    color: Theme.colors.primary
                }
            }
        }

        ListView {
            id: pager
            objectName: "onboardingPager"
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            highlightRangeMode: ListView.NoHighlightRange
            interactive: !controller.isSubmitting
            // The page turns the pages on the arrow keys; the view's own would move its current index.
            keyNavigationEnabled: false
            clip: true
            cacheBuffer: width * page.pageCount
            // The page follows a drag or a move; a new width keeps the page shown.
            onContentXChanged: if (width > 0 && (moving || move.running))
                                   page.currentPage = Math.max(0, Math.min(page.setupPage, Math.round((contentX - originX) / width)))
            onWidthChanged: realign()
            onContentWidthChanged: realign()
            function realign() {
                if (width <= 0 || moving)
                    return
                if (move.running) {
                    move.stop()
                    page.currentPage = page.targetPage
                }
                positionViewAtIndex(page.currentPage, ListView.Beginning)
            }

            NumberAnimation {
                id: move
                target: pager
                property: "contentX"
                // Ease-out.
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
            }

            model: ObjectModel {
                FeaturePageView {
                    objectName: "onboardingPage0"
                    width: pager.width
                    height: pager.height
                    icon: "movie_filter_rounded"
                    color: Theme.colors.introWelcome
                    title: L10n.onboardingWelcomeTitle
                    description: L10n.onboardingWelcomeText
                }
                FeaturePageView {
                    objectName: "onboardingPage1"
                    width: pager.width
                    height: pager.height
                    icon: "smart_display_rounded"
                    color: Theme.colors.introDiscovery
                    title: L10n.onboardingDiscoveryTitle
                    description: L10n.onboardingDiscoveryText
                }
                FeaturePageView {
                    objectName: "onboardingPage2"
                    width: pager.width
                    height: pager.height
                    icon: "playlist_play_rounded"
                    color: Theme.colors.introTracking
                    title: L10n.onboardingTrackTitle
                    description: L10n.onboardingTrackText
                }
                Flickable {
                    id: setup
                    objectName: "onboardingPage3"
                    width: pager.width
                    height: pager.height
                    contentHeight: setupColumn.implicitHeight + Theme.spacing.xxxl
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    TvFocus.scope: true
                    // The loading card is shorter than the form: never stay scrolled past the end.
                    onContentHeightChanged: if (contentY > Math.max(0, contentHeight - height)) contentY = Math.max(0, contentHeight - height)

                    ColumnLayout {
                        id: setupColumn
                        width: Math.min(Theme.sizes.formWidth, setup.width - 2 * Theme.spacing.xxxl)
                        x: (setup.width - width) / 2
                        spacing: 0
                        // Only while the page is in view: the arrow keys of the other pages never
                        // reach the form (moving the focus there would pull the pager half across).
                        visible: setup.x < pager.contentX + pager.width && setup.x + setup.width > pager.contentX

                        Icon {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: Theme.spacing.l
                            name: "add_circle_outline_rounded"
                            size: Theme.sizes.iconDisplaySmall
                            color: Theme.colors.primary
                        }
                        StyledText {
                            objectName: "setupTitle"
                            Layout.fillWidth: true
                            Layout.topMargin: Theme.spacing.l
                            text: L10n.onboardingSetupTitle
                            textStyle: Theme.type.headlineSmall
                            weight: 700
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                        }
                        StyledText {
                            Layout.fillWidth: true
                            Layout.topMargin: Theme.spacing.s
                            Layout.bottomMargin: Theme.spacing.xxxl
                            text: L10n.onboardingSetupText
                            textStyle: Theme.type.bodyMedium
                            color: Theme.colors.muted
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                        }

                        LoadingState {
                            objectName: "onboardingLoading"
                            Layout.fillWidth: true
                            visible: controller.isSubmitting
                            compact: true
                            title: controller.statusMessage !== "" ? controller.statusMessage : L10n.onboardingPreparing
                            subtitle: L10n.onboardingPreparingText
                            icon: controller.isXtream ? "dns_rounded" : "link_rounded"
                            leftPadding: Theme.spacing.xl
                            rightPadding: Theme.spacing.xl
                            topPadding: Theme.spacing.l
                            bottomPadding: Theme.spacing.l
                        }

                        ColumnLayout {
                            id: form
                            Layout.fillWidth: true
                            visible: !controller.isSubmitting
                            spacing: 0

                            SegmentedButton {
                                id: sourceType
                                objectName: "sourceType"
                                Layout.fillWidth: true
                                segments: [{ text: L10n.onboardingXtream, icon: "dns", objectName: "sourceTypeXtream" },
                                           { text: L10n.onboardingM3u, icon: "link", objectName: "sourceTypeM3u" }]
                                currentIndex: controller.isXtream ? 0 : 1
                                onActivated: index => controller.chooseXtream(index === 0)
                            }

                            TvTextField {
                                id: nameField
                                objectName: "sourceName"
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacing.xxl
                                label: L10n.onboardingSourceName
                                prefixIcon: "label_outlined"
                                border: "outline"
                                textInputAction: "next"
                                onChanged: text => controller.name = text
                            }
                            Binding { target: nameField; property: "text"; value: controller.name }

                            SwitchListTile {
                                objectName: "autoSyncRow"
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacing.l
                                horizontalPadding: 0
                                title: L10n.onboardingAutoSync
                                subtitle: L10n.onboardingAutoSyncText
                                checked: controller.autoSyncEnabled
                                onToggled: on => controller.setAutoSyncEnabled(on)
                                Keys.onReturnPressed: toggled(!checked)
                                Keys.onEnterPressed: toggled(!checked)
                            }

                            TvTextField {
                                id: daysField
                                objectName: "autoSyncDays"
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacing.l
                                visible: controller.autoSyncEnabled
                                label: L10n.onboardingAutoSyncDays
                                helperText: L10n.onboardingAutoSyncDaysHelp
                                prefixIcon: "schedule_outlined"
                                border: "outline"
                                keyboardType: "number"
                                textInputAction: "next"
                                validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                                onChanged: text => controller.autoSyncDays = text
                            }
                            Binding { target: daysField; property: "text"; value: controller.autoSyncDays }

                            TvTextField {
                                id: serverField
                                objectName: "serverUrl"
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacing.l
                                visible: controller.isXtream
                                label: L10n.onboardingServerUrl
                                hint: L10n.onboardingServerUrlHint
                                prefixIcon: "dns_outlined"
                                border: "outline"
                                keyboardType: "url"
                                textInputAction: "next"
                                onChanged: text => controller.serverUrl = text
                            }
                            Binding { target: serverField; property: "text"; value: controller.serverUrl }
                            TvTextField {
                                id: usernameField
                                objectName: "xtreamUsername"
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacing.l
                                visible: controller.isXtream
                                label: L10n.onboardingUsername
                                prefixIcon: "person_outlined"
                                border: "outline"
                                textInputAction: "next"
                                onChanged: text => controller.username = text
                            }
                            Binding { target: usernameField; property: "text"; value: controller.username }
                            TvTextField {
                                id: passwordField
                                objectName: "xtreamPassword"
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacing.l
                                visible: controller.isXtream
                                label: L10n.onboardingPassword
                                prefixIcon: "lock_outlined"
                                border: "outline"
                                obscureText: controller.obscurePassword
                                textInputAction: "done"
                                suffix: EyeButton {}
                                onChanged: text => controller.password = text
                                onSubmitted: controller.submit()
                            }
                            Binding { target: passwordField; property: "text"; value: controller.password }

                            TvTextField {
                                id: m3uField
                                objectName: "m3uUrl"
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacing.l
                                visible: !controller.isXtream
                                label: L10n.onboardingM3u
                                hint: L10n.onboardingM3uHint
                                prefixIcon: "link"
                                border: "outline"
                                keyboardType: "url"
                                textInputAction: "done"
                                onChanged: text => controller.m3uUrl = text
                                onSubmitted: controller.submit()
                            }
                            Binding { target: m3uField; property: "text"; value: controller.m3uUrl }

                            ErrorBox {
                                id: errorBox
                                objectName: "onboardingErrorBox"
                                messageName: "onboardingError"
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacing.l
                                visible: controller.errorMessage !== ""
                                text: controller.errorMessage
                            }

                            FilledButton {
                                id: submit
                                objectName: "onboardingSubmit"
                                Layout.fillWidth: true
                                Layout.preferredHeight: Theme.sizes.button
                                Layout.topMargin: Theme.spacing.xxl
                                text: L10n.onboardingAddAndSync
                                onClicked: controller.submit()
                                Keys.onReturnPressed: controller.submit()
                                Keys.onEnterPressed: controller.submit()
                            }
                        }
                    }
                }
            }
        }

        // The page marks and, on the introduction pages, Next or Get Started.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacing.xxxl
            Layout.rightMargin: Theme.spacing.xxxl
            Layout.topMargin: Theme.spacing.l
            Layout.bottomMargin: Theme.spacing.xxxl
            spacing: Theme.spacing.xxl

            Item {
                id: marks
                // A page's mark: a dot, stretched while its page shows.
                readonly property real dot: 8
                readonly property real stretched: 24
                Layout.fillWidth: true
                implicitHeight: dot
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    Repeater {
                        model: page.pageCount
                        Item {
                            required property int index
                            readonly property bool current: index === page.currentPage
                            width: mark.width + 2 * Theme.spacing.xs
                            height: marks.dot
                            Rectangle {
                                id: mark
                                objectName: "onboardingMark" + parent.index
                                x: Theme.spacing.xs
                                height: marks.dot
                                radius: height / 2
                                width: parent.current ? marks.stretched : marks.dot
                                color: parent.current ? Theme.colors.primary : Theme.alpha(Theme.colors.onSurface, 0.2)
                                Behavior on width { NumberAnimation { duration: 200 } }
                                Behavior on color { ColorAnimation { duration: 200 } }
                            }
                        }
                    }
                }
            }

            FilledButton {
                id: next
                objectName: "onboardingNext"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.sizes.button
                visible: page.currentPage < page.setupPage
                focus: true
                text: page.currentPage === 2 ? L10n.onboardingGetStarted : L10n.onboardingNext
                onClicked: page.nextPage()
                Keys.onReturnPressed: page.nextPage()
                Keys.onEnterPressed: page.nextPage()
            }
        }
    }
}
