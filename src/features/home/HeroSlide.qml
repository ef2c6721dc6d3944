// One page of the hero slider: the title's backdrop under a shade, its genres, title and
// description, Play (which opens the title as the slider does) and Info (its detail page), and
// its rating. A tap elsewhere opens the title. In the television layout the slide itself never
// takes the focus (the slider's focus proxy has the keys) but its buttons do. Only the slide
// shown takes the focus, so neither Tab nor the arrows reach a page out of sight; the ring
// around the slide shows while it, or the proxy standing for it, holds the focus. Left and Right
// on the buttons stay on them (Left from Play hands over to the menu, as the proxy does).
import QtQuick
import QtQuick.Window
import Velto

TvFocusable {
    id: slide
    objectName: "heroSlide"

    required property var channel
    // The page the slider shows: only it takes the focus.
    property bool current: true
    // The item whose focus this slide shows (the slider's focus proxy in the television layout).
    property Item focusHolder: slide
    // Both run by the slider: the title as Select opens it, and its detail page.
    signal openTitle()
    signal openInfo()
    // Left on Play (television layout): the slider hands the focus over to the menu.
    signal leftFromPlay()

    // The holder itself, not a button inside it, which shows its own ring.
    readonly property bool holdsFocus: focusHolder !== null && focusHolder.activeFocus && Window.activeFocusItem === focusHolder
    // The same button of this slide takes the focus (the page moved on under a focused button).
    function focusButton(name) {
        (name === "heroInfo" ? infoButton : playButton).forceActiveFocus(Qt.OtherFocusReason)
    }

    readonly property string language: L10n.localeName
    readonly property var backdrop: channel ? channel.localizedBackdropImageValue(language) : null
    readonly property var genres: channel ? channel.localizedGenreNames(language).slice(0, 3) : []
    readonly property var description: channel ? channel.localizedDescriptionValue(language) : null
    readonly property var rating: channel ? channel.tmdbRating : null

    customLook: true
    // Kept while the slide holds the focus, which Qt requires; the proxy then takes it over.
    activeFocusOnTab: (!tvLayout && current) || activeFocus
    clip: true
    onTap: slide.openTitle()

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.card
    }
    NetImage {
        id: image
        objectName: "heroBackdrop"
        anchors.fill: parent
        url: slide.backdrop ? slide.backdrop : ""
        decodeWidth: Math.round(slide.width * Screen.devicePixelRatio)
        visible: status === Image.Ready
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.alpha("black", 0.3) }
            GradientStop { position: 0.15; color: "transparent" }
            GradientStop { position: 0.35; color: "transparent" }
            GradientStop { position: 0.65; color: Theme.alpha("black", 0.6) }
            GradientStop { position: 0.85; color: Theme.alpha("black", 0.85) }
            GradientStop { position: 1; color: Theme.alpha("black", 0.95) }
        }
    }

    // Inside the slide, which clips what lies outside it.
    FocusRing {
        target: slide.focusHolder
        shown: slide.holdsFocus
        anchors.margins: distance
    }

    Column {
        objectName: "heroContent"
        x: 16
        width: slide.width - 32
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 36

        Flow {
            objectName: "heroGenres"
            visible: slide.genres.length > 0
            width: parent.width
            spacing: Theme.spacing.sNudge
            Repeater {
                model: slide.genres
                delegate: Rectangle {
                    required property string modelData
                    width: genre.implicitWidth + 16
                    height: genre.implicitHeight + 6
                    radius: height / 2
                    color: Theme.alpha("white", 0.2)
                    border.width: 1
                    border.color: Theme.alpha("white", 0.3)
                    Text {
                        id: genre
                        anchors.centerIn: parent
                        text: modelData
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                }
            }
        }
        Item { width: 1; height: 10; visible: slide.genres.length > 0 }

        StyledText {
            objectName: "heroTitle"
            width: parent.width
            textStyle: Theme.type.headlineMedium
            weight: Font.ExtraBold
            color: "white"
            text: slide.channel ? slide.channel.localizedTitle(slide.language) : ""
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item { width: 1; height: 8; visible: description.visible }
        StyledText {
            id: description
            objectName: "heroDescription"
            visible: !!slide.description
            width: parent.width
            textStyle: Theme.type.bodySmall
            color: Theme.alpha("white", 0.75)
            text: slide.description ? slide.description : ""
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item { width: 1; height: 16 }
        Item {
            objectName: "heroActions"
            width: parent.width
            height: Math.max(actions.height, pill.height)
            Row {
                id: actions
                spacing: Theme.spacing.m
                HeroButton {
                    id: playButton
                    objectName: "heroPlay"
                    text: L10n.controlsPlay
                    iconName: "play_arrow_rounded"
                    accent: slide.holdsFocus
                    focusable: slide.current
                    onClicked: slide.openTitle()
                    Keys.onLeftPressed: (event) => {
                        if (slide.tvLayout && !event.isAutoRepeat)
                            slide.leftFromPlay()
                        event.accepted = slide.tvLayout
                    }
                    Keys.onRightPressed: (event) => {
                        if (slide.tvLayout)
                            infoButton.forceActiveFocus(Qt.OtherFocusReason)
                        event.accepted = slide.tvLayout
                    }
                    Keys.onUpPressed: (event) => { event.accepted = slide.tvLayout }
                }
                HeroButton {
                    id: infoButton
                    objectName: "heroInfo"
                    text: L10n.heroInfo
                    iconName: "info_outline"
                    outlined: true
                    focusable: slide.current
                    onClicked: slide.openInfo()
                    Keys.onLeftPressed: (event) => {
                        if (slide.tvLayout)
                            playButton.forceActiveFocus(Qt.OtherFocusReason)
                        event.accepted = slide.tvLayout
                    }
                    // The last control of the line: nothing to its right in the content.
                    Keys.onRightPressed: (event) => { event.accepted = slide.tvLayout }
                    Keys.onUpPressed: (event) => { event.accepted = slide.tvLayout }
                }
            }
            Rectangle {
                id: pill
                objectName: "heroRating"
                visible: slide.rating !== null && slide.rating !== undefined
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: ratingRow.implicitWidth + 16
                height: 28
                radius: 14
                color: Theme.alpha("black", 0.5)
                Row {
                    id: ratingRow
                    anchors.centerIn: parent
                    spacing: Theme.spacing.xs
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "star_rounded"
                        size: Theme.sizes.iconTiny
                        color: Theme.colors.rating
                    }
                    Text {
                        objectName: "heroRatingText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: pill.visible ? Number(slide.rating).toFixed(1) : ""
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
