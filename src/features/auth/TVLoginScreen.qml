// Sign in on a television without typing a password: shows a code from the backend and waits
// until a signed-in device confirms it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

FocusScope {
    id: page
    property RouteEntry route

    TVLoginController {
        id: controller
        route: page.route
    }

    // A button with the 2-pixel primary frame of the television layout while focused; Select
    // (Return, Enter) presses it.
    component FramedButton: AbstractButton {
        id: button
        property bool filled: false
        property string iconName
        padding: 14
        leftPadding: 24
        rightPadding: 24
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
                event.accepted = true
                button.clicked()
            }
        }
        background: Rectangle {
            radius: 12
            color: button.filled ? Theme.colors.primary : "transparent"
            border.width: button.activeFocus ? 2 : 0
            border.color: Theme.colors.primary
        }
        contentItem: RowLayout {
            spacing: 8
            Icon {
                visible: button.iconName !== ""
                name: button.iconName
                size: 20
                color: button.filled ? Theme.colors.onPrimary : Theme.colors.primary
            }
            Text {
                text: button.text
                color: button.filled ? Theme.colors.onPrimary : Theme.colors.primary
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
        }
    }

    readonly property bool showingError: !controller.loading && controller.error !== ""
    readonly property bool showingExpired: !controller.loading && !showingError && controller.expired

    // Ask for the focus when the expired or the error view shows; "Get new code" wins.
    function placeFocus() {
        if (showingExpired)
            newCode.forceActiveFocus()
        else if (showingError)
            emailButton.forceActiveFocus()
    }
    onShowingErrorChanged: Qt.callLater(placeFocus)
    onShowingExpiredChanged: Qt.callLater(placeFocus)

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(column.implicitHeight + 96, height)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(640, flick.width - 96)
            x: (flick.width - width) / 2
            y: Math.max(48, (flick.height - implicitHeight) / 2)
            spacing: 24

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: L10n.appTitle
                    horizontalAlignment: Text.AlignHCenter
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 34
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: L10n.tvLoginSubtitle
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                }
            }

            LoadingState {
                objectName: "tvLoginLoading"
                Layout.fillWidth: true
                visible: controller.loading
                compact: true
                title: L10n.loading
                subtitle: L10n.tvLoginSubtitle
                icon: "qr_code"
            }

            ErrorState {
                objectName: "tvLoginError"
                Layout.fillWidth: true
                visible: page.showingError
                message: controller.error
                icon: "qr_code"
                onRetry: controller.generateCode()
            }

            ColumnLayout {
                objectName: "tvLoginExpired"
                Layout.fillWidth: true
                visible: page.showingExpired
                spacing: 16
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "timer_off"
                    size: 64
                    color: Theme.colors.onSurfaceVariant
                }
                Text {
                    objectName: "tvLoginExpiredText"
                    Layout.fillWidth: true
                    text: L10n.tvLoginCodeExpired
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                FramedButton {
                    id: newCode
                    objectName: "tvLoginNewCode"
                    Layout.alignment: Qt.AlignHCenter
                    filled: true
                    iconName: "refresh"
                    text: L10n.tvLoginGetNewCode
                    onClicked: controller.generateCode()
                }
            }

            ColumnLayout {
                objectName: "tvLoginCodeView"
                Layout.fillWidth: true
                visible: !controller.loading && !page.showingError && !page.showingExpired
                spacing: 24
                Text {
                    Layout.fillWidth: true
                    text: L10n.tvLoginInstruction
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: codeText.implicitWidth + 80
                    implicitHeight: codeText.implicitHeight + 40
                    radius: 16
                    color: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.12)
                    border.width: 2
                    border.color: Theme.colors.primary
                    Text {
                        id: codeText
                        objectName: "tvLoginCode"
                        anchors.centerIn: parent
                        text: controller.code
                        color: Theme.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 56
                        font.weight: Font.ExtraBold
                        font.letterSpacing: 12
                    }
                }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: waiting.implicitWidth + 40
                    implicitHeight: waiting.implicitHeight + 24
                    radius: 12
                    color: Theme.colors.surfaceContainerHigh
                    RowLayout {
                        id: waiting
                        anchors.centerIn: parent
                        spacing: 12
                        BusySpinner {}
                        Text {
                            text: L10n.tvLoginWaiting
                            color: Theme.colors.onSurfaceVariant
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                }
            }

            FramedButton {
                id: emailButton
                objectName: "tvLoginWithEmail"
                Layout.alignment: Qt.AlignHCenter
                text: L10n.tvLoginWithEmail
                onClicked: controller.signInWithEmail()
            }
        }
    }
}
