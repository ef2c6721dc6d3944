// Every state of the poster card, the rows of cards, the continue-watching row and the My Lists
// row, over the application's window, fed by the test.
import QtQuick
import QtQuick.Window
import Velto

Rectangle {
    id: gallery
    objectName: "cardsGallery"
    color: Theme.colors.background
    TvFocus.scope: true

    // {channel, progress, watched} for the single cards.
    property var cards: []
    property var rowChannels: []
    property var category: null
    property var continueItems: []
    property var lists: []
    property var bigChannels: []
    property int rowLimit: 4
    property string section: "all"

    Flickable {
        id: page
        objectName: "galleryPage"
        anchors.fill: parent
        contentHeight: column.height
        clip: true

        Column {
            id: column
            width: page.width
            spacing: 8

            Flow {
                objectName: "gallerySingles"
                x: Responsive.sidePadding(gallery.Window.width, gallery.Window.height)
                width: parent.width - 2 * x
                spacing: 12
                topPadding: 16
                Repeater {
                    model: gallery.cards
                    delegate: ChannelCard {
                        required property var modelData
                        required property int index
                        objectName: "galleryCard" + index
                        channel: modelData.channel
                        progress: modelData.progress
                        isWatched: modelData.watched === true
                        cardWidth: Responsive.posterWidth(gallery.Window.width, gallery.Window.height)
                    }
                }
            }

            TvCenteredRow {
                width: column.width
                ContentRow {
                    objectName: "galleryContentRow"
                    title: "Popular"
                    channels: gallery.rowChannels
                    limit: gallery.rowLimit
                }
            }
            TvCenteredRow {
                width: column.width
                visible: gallery.category !== null
                CategoryRow {
                    objectName: "galleryCategoryRow"
                    category: gallery.category
                    type: "movie"
                }
            }
            TvCenteredRow {
                width: column.width
                ContinueWatchingRow {
                    objectName: "galleryContinueRow"
                    items: gallery.continueItems
                }
            }
            TvCenteredRow {
                width: column.width
                visible: gallery.lists.length > 0
                MyListsRow {
                    objectName: "galleryListsRow"
                    lists: gallery.lists
                }
            }
            ContentRow {
                objectName: "galleryBigRow"
                visible: gallery.bigChannels.length > 0
                title: "Everything"
                channels: gallery.bigChannels
            }
            Item { width: 1; height: 24 }
        }
    }
}
