// The page of "/home": the readiness gate in front of the main shell. Until the profile's first
// synchronisation and TMDB match let the user in it shows a loading, failure, onboarding or
// waiting page; the shell, once shown, is made once and kept (its tab survives every change).
import QtQuick
import Velto

Item {
    id: page
    property RouteEntry route
    // Back on the phone layout is the shell's (to Home, then the quit dialog).
    readonly property bool canPop: shellLoader.item && gate.page === HomeGate.Shell ? shellLoader.item.canPop : true
    signal popRefused()
    onPopRefused: {
        if (shellLoader.item && gate.page === HomeGate.Shell)
            shellLoader.item.popRefused()
    }

    HomeGate {
        id: gate
        objectName: "homeGate"
        route: page.route
        onPageChanged: {
            if (page === HomeGate.Shell)
                shellLoader.made = true
        }
    }

    Loader {
        id: shellLoader
        objectName: "shellLoader"
        // Made the first time the gate lets the user in, then kept while the gate shows other pages.
        property bool made: false
        anchors.fill: parent
        active: made || gate.page === HomeGate.Shell
        visible: gate.page === HomeGate.Shell
        focus: visible
        sourceComponent: MainShell {}
    }

    Loader {
        objectName: "gatePage"
        anchors.fill: parent
        active: gate.page !== HomeGate.Shell
        focus: active
        sourceComponent: {
            switch (gate.page) {
            case HomeGate.Failure: return failure
            case HomeGate.Onboarding: return onboarding
            case HomeGate.Skeleton: return skeleton
            case HomeGate.Waiting: return waiting
            default: return loading
            }
        }
    }

    Component {
        id: loading
        LoadingState {
            objectName: "homeLoading"
            icon: "movie"
            title: L10n.onboardingPreparing
            subtitle: L10n.onboardingPreparingText
        }
    }
    Component {
        id: failure
        ErrorState {
            objectName: "homeFailure"
            message: L10n.homeSourcesFailed
            onRetry: gate.retry()
        }
    }
    Component {
        id: onboarding
        LoadingState {
            objectName: "homeToOnboarding"
            icon: "rocket_launch"
            title: L10n.loading
            subtitle: L10n.onboardingSetupText
        }
    }
    Component {
        id: skeleton
        SkeletonCatalogueList {
            objectName: "homeSkeleton"
        }
    }
    Component {
        id: waiting
        PreparingContentScreen {
            objectName: "homeWaiting"
            contentReady: gate.contentReady
            onContinueChosen: gate.continueWithoutWaiting()
        }
    }
}
