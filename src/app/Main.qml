// The application window. It draws the theme's background first; the application then builds the
// root view in it (RootView.qml: the pages, the banners), so the window shows before their work.
import QtQuick
import QtQuick.Controls
import Velto

ApplicationWindow {
    id: window
    objectName: "appWindow"
    visible: true
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    title: "Velto"
    color: Theme.colors.background
    font.family: Theme.fontFamily

    Loader {
        objectName: "rootViewLoader"
        anchors.fill: parent
        active: false
        focus: true
        source: "RootView.qml"
    }
}
