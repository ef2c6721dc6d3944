// Placeholder of the home hero slider: one full-width block as high as the slider.
import QtQuick
import QtQuick.Window
import Velto

Item {
    implicitWidth: 360
    implicitHeight: Responsive.heroHeight(Window.width, Window.height)

    Shimmer {
        anchors.fill: parent
        SkeletonBox { width: parent.width; height: parent.height }
    }
}
