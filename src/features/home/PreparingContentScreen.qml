// The home page while the first synchronisation and TMDB match run: the sources are re-read every
// 2 s; after 30 s, once some content is ready, the user may go on without waiting.
import QtQuick
import Velto

Item {
    id: root
    property bool contentReady
    signal continueChosen()

    PreparingContentState {
        id: state
    }
    readonly property bool showContinue: state.timedOut && contentReady

    LoadingState {
        objectName: "preparingContent"
        anchors.fill: parent
        icon: "auto_awesome"
        title: L10n.onboardingPreparing
        subtitle: root.showContinue ? L10n.homeTakingLonger : L10n.onboardingPreparingText
    }

    TextButton {
        objectName: "continueWithoutWaiting"
        visible: root.showContinue
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing.page
        text: L10n.homeContinueWithoutWaiting
        icon.name: "arrow_forward"
        onClicked: root.continueChosen()
    }
}
