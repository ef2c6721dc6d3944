// "Quit Velto Player?": Cancel (focused) and any other way out keep the application; Quit closes it.
import QtQuick
import Velto

ConfirmDialog {
    titleText: L10n.quitTitle
    messageText: L10n.quitMessage
    cancelText: L10n.quitCancel
    confirmText: L10n.quitConfirm
    danger: false
    onFinished: answer => { if (answer === true) Qt.quit() }
}
