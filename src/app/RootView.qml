// The application root: the routed page under the app-wide banners, with the application-wide
// Back key and remote-control focus around it. Main.qml's window holds it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Item {
    AppRoot {
        id: root
    }

    Binding {
        target: Theme
        property: "dark"
        value: root.darkTheme
    }

    // The Back key pops the top page; the arrow keys move the focus between the focusable items.
    TVBackHandler {
        id: backHandler
        objectName: "backHandler"
        anchors.fill: parent
        focus: true
        router: root.router
        pageStack: routerStack
        TvFocus.scope: true

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            OfflineBanner {
                objectName: "offlineBanner"
                Layout.fillWidth: true
                visible: root.offlineBannerShown
            }

            // No page until the first one is known: the window's background shows meanwhile.
            RouterStack {
                id: routerStack
                objectName: "routerStack"
                router: root.firstPageKnown ? root.router : null
                Layout.fillWidth: true
                Layout.fillHeight: true
                focus: true
            }
        }
    }

    // A poster flying into the page it opens, over the pages.
    SharedElementFlight {
        anchors.fill: parent
    }

    // Synchronisation banner host and download banner: filled by their features.
    Item {
        id: bannerLayer
        objectName: "bannerLayer"
        anchors.fill: parent
        property bool hidden: root.playerActive

        GlobalSyncBanner {
            objectName: "globalSyncBannerLayer"
            anchors.fill: parent
            router: root.router
            offlineBannerShown: root.offlineBannerShown
            hidden: bannerLayer.hidden
        }

        // Left out while a player shows; built anew (and rising into place) when it returns.
        Loader {
            id: downloadBannerLoader
            objectName: "downloadBannerLoader"
            active: !bannerLayer.hidden
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: Theme.spacing.m
            anchors.rightMargin: Theme.spacing.m
            anchors.bottomMargin: Theme.spacing.s
            sourceComponent: DownloadBanner {}
        }
    }

    // Snack bars rise above the download banner while it shows, and above the popups: a message
    // raised from a sheet shows over it, not under its dimming or blur.
    SnackBarHost {
        objectName: "snackBarHost"
        parent: Overlay.overlay
        z: 1
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: downloadBannerLoader.item && downloadBannerLoader.item.implicitHeight > 0
                              ? downloadBannerLoader.item.implicitHeight + downloadBannerLoader.anchors.bottomMargin : 0
    }
}
