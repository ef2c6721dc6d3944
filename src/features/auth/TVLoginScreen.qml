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

    // A button with the metrics of the filled button and the focus ring whenever it has the focus
    // (the page places the focus itself for a remote control); Select (Return, Enter) presses it.
    component FramedButton: AbstractButton {
        id: button
        property bool filled: false
        property string iconName
        padding: Theme.filledButton.verticalPadding
        leftPadding: Theme.filledButton.horizontalPadding
        rightPadding: Theme.filledButton.horizontalPadding
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
                event.accepted = true
                button.clicked()
            }
        }
        background: Rectangle {
            radius: Theme.filledButton.radius
            color: button.filled ? Theme.colors.primary : "transparent"
            FocusRing {
                target: button
                targetRadius: parent.radius
                shown: button.activeFocus
            }
        }
        contentItem: RowLayout {
            spacing: Theme.filledButton.iconSpacing
            Icon {
                visible: button.iconName !== ""
                name: button.iconName
                size: Theme.sizes.iconCompact
                color: button.filled ? Theme.colors.onPrimary : Theme.colors.primary
            }
            Text {
                text: button.text
                color: button.filled ? Theme.colors.onPrimary : Theme.colors.primary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.labelButton.size
                font.weight: Theme.type.labelButton.weight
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
        contentHeight: Math.max(column.implicitHeight + 2 * Theme.spacing.page, height)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(Theme.sizes.wideColumnWidth, flick.width - 2 * Theme.spacing.page)
            x: (flick.width - width) / 2
            y: Math.max(Theme.spacing.page, (flick.height - implicitHeight) / 2)
            spacing: Theme.spacing.xxl

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.s
                Text {
                    Layout.fillWidth: true
                    text: L10n.appTitle
                    horizontalAlignment: Text.AlignHCenter
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.brandTitle.size
                    font.weight: Theme.type.brandTitle.weight
                }
                Text {
                    Layout.fillWidth: true
                    text: L10n.tvLoginSubtitle
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.bodyLarge.size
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
                spacing: Theme.spacing.l
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "timer_off"
                    size: Theme.sizes.iconDisplayLarge
                    color: Theme.colors.onSurfaceVariant
                }
                Text {
                    objectName: "tvLoginExpiredText"
                    Layout.fillWidth: true
                    text: L10n.tvLoginCodeExpired
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.titleStatus.size
                    font.weight: Theme.type.titleStatus.weight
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
                spacing: Theme.spacing.xxl
                Text {
                    Layout.fillWidth: true
                    text: L10n.tvLoginInstruction
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.type.bodyLarge.size
                }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: codeText.implicitWidth + 2 * Theme.spacing.section
                    implicitHeight: codeText.implicitHeight + 2 * Theme.spacing.xl
                    radius: Theme.radius.l
                    color: Theme.alpha(Theme.colors.primary, 0.12)
                    border.width: Theme.sizes.focusOutline
                    border.color: Theme.colors.primary
                    Text {
                        id: codeText
                        objectName: "tvLoginCode"
                        anchors.centerIn: parent
                        text: controller.code
                        color: Theme.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.type.displayCode.size
                        font.weight: Theme.type.displayCode.weight
                        font.letterSpacing: Theme.type.displayCode.letterSpacing
                    }
                }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: waiting.implicitWidth + 2 * Theme.spacing.xl
                    implicitHeight: waiting.implicitHeight + 2 * Theme.spacing.m
                    radius: Theme.radius.m
                    color: Theme.colors.surfaceContainerHigh
                    RowLayout {
                        id: waiting
                        anchors.centerIn: parent
                        spacing: Theme.spacing.m
                        BusySpinner {}
                        Text {
                            text: L10n.tvLoginWaiting
                            color: Theme.colors.onSurfaceVariant
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.type.bodyMedium.size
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
