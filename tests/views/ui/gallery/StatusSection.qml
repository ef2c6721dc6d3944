// The shared loading, error and empty views.
import QtQuick
import Velto

SectionPage {
    id: section
    readonly property int cols: Window.width >= 1200 ? 3 : Window.width >= 840 ? 2 : 1
    readonly property real cell: (width - 2 * side - (cols - 1) * 16) / cols

    Flow {
        width: parent.width
        spacing: 16
        LoadingState {
            objectName: "loadingRegular"
            width: section.cell
            height: implicitHeight
            title: "Loading..."
            subtitle: "Fetching your catalogue"
            icon: "movie_rounded"
        }
        LoadingState {
            objectName: "loadingCompact"
            width: section.cell
            height: implicitHeight
            compact: true
            title: "Verifying the source"
            icon: "cloud_sync_rounded"
        }
        ErrorState {
            objectName: "errorWithRetry"
            width: section.cell
            height: implicitHeight
            message: "Could not reach the server. Check your connection and try again."
            onRetry: retries++
            property int retries: 0
        }
        ErrorState {
            objectName: "errorWithoutRetry"
            width: section.cell
            height: implicitHeight
            icon: "manage_accounts_rounded"
            message: "This profile could not be loaded."
        }
        EmptyState {
            objectName: "emptyWithAction"
            width: section.cell
            height: implicitHeight
            icon: "playlist_add_rounded"
            title: "No lists yet"
            subtitle: "Create a list to keep titles together."
            actionLabel: "New list"
            onAction: actions++
            property int actions: 0
        }
        EmptyState {
            objectName: "emptyLabelOnly"
            width: section.cell
            height: implicitHeight
            icon: "favorite_border"
            title: "No favourites"
            subtitle: "Titles you like show here."
            actionLabel: "Browse"
        }
    }
}
