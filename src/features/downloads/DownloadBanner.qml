// The floating panel over the bottom of every page but the player while a download runs: the
// first running download with its progress ring and sizes, "+n" for the others, a close button
// that cancels it; anywhere else opens the downloads page. It rises into place when it appears.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Velto

Item {
    id: banner
    implicitHeight: controller.active ? panel.height : 0
    visible: controller.active

    DownloadBannerController {
        id: controller
    }
    // The controller tells every progress step; this changes only when the banner comes or goes.
    readonly property bool shown: controller.active
    onShownChanged: if (shown) appear.restart()
    Component.onCompleted: if (shown) appear.restart()

    ParallelAnimation {
        id: appear
        NumberAnimation { target: panel; property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
        NumberAnimation { target: rise; property: "y"; from: 40; to: 0; duration: 400; easing.type: Easing.OutCubic }
    }

    AbstractButton {
        id: panel
        objectName: "downloadBanner"
        width: Math.min(banner.width, 480)
        height: 64
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        transform: Translate { id: rise }
        activeFocusOnTab: true
        hoverEnabled: true
        onClicked: controller.openDownloads()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        background: Item {
            BoxShadow {
                anchors.fill: parent
                radius: Theme.radius.l
                blurRadius: 16
                offsetY: 4
                color: Theme.alpha("black", 0.3)
            }
            Rectangle {
                anchors.fill: parent
                radius: Theme.radius.l
                color: Theme.alpha(Theme.colors.surfaceContainerHigh, 0.94)
                border.width: panel.visualFocus ? Theme.sizes.focusOutline : Theme.sizes.outline
                border.color: panel.visualFocus ? Theme.colors.onSurface : Theme.alpha(Theme.colors.onSurface, 0.1)
            }
        }

        leftPadding: Theme.spacing.m
        rightPadding: Theme.spacing.s
        contentItem: RowLayout {
            spacing: Theme.spacing.m

            // The progress ring: the percentage while the fraction is known, else a spinning arc
            // around a download icon.
            Item {
                id: ring
                objectName: "downloadBannerRing"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                readonly property bool determinate: controller.fraction > 0

                Shape {
                    anchors.fill: parent
                    layer.enabled: true
                    layer.samples: 4
                    ShapePath {
                        strokeColor: Theme.alpha(Theme.colors.primary, 0.2)
                        strokeWidth: 3
                        fillColor: "transparent"
                        PathAngleArc { centerX: 20; centerY: 20; radiusX: 18; radiusY: 18; startAngle: 0; sweepAngle: 360 }
                    }
                }
                Shape {
                    id: arc
                    anchors.fill: parent
                    layer.enabled: true
                    layer.samples: 4
                    ShapePath {
                        strokeColor: Theme.colors.primary
                        strokeWidth: 3
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc {
                            centerX: 20; centerY: 20; radiusX: 18; radiusY: 18
                            startAngle: -90
                            sweepAngle: ring.determinate ? 360 * Math.min(1, controller.fraction) : 90
                        }
                    }
                    RotationAnimator on rotation {
                        running: !ring.determinate && banner.visible
                        from: 0
                        to: 360
                        duration: 1000
                        loops: Animation.Infinite
                    }
                    Binding on rotation { when: ring.determinate; value: 0 }
                }
                StyledText {
                    objectName: "downloadBannerPercent"
                    anchors.centerIn: parent
                    visible: parent.determinate
                    text: controller.percent + "%"
                    textStyle: Theme.type.labelProgress
                }
                Icon {
                    anchors.centerIn: parent
                    visible: !parent.determinate
                    name: "download"
                    size: Theme.sizes.iconSmall
                    color: Theme.colors.primary
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xxs
                StyledText {
                    objectName: "downloadBannerTitle"
                    Layout.fillWidth: true
                    text: controller.title
                    textStyle: Theme.type.titleSmall
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                StyledText {
                    objectName: "downloadBannerDetail"
                    Layout.fillWidth: true
                    text: controller.sizeKnown ? L10n.downloadsInProgress + " " + controller.downloadedText + " / " + controller.totalText
                                               : L10n.downloadsInProgress
                    textStyle: Theme.type.bodySmall
                    color: Theme.colors.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }

            Rectangle {
                objectName: "downloadBannerOthers"
                visible: controller.others > 0
                Layout.preferredHeight: 22
                Layout.preferredWidth: othersLabel.implicitWidth + 14
                radius: height / 2
                color: Theme.colors.primaryContainer
                StyledText {
                    id: othersLabel
                    objectName: "downloadBannerOthersText"
                    anchors.centerIn: parent
                    text: "+" + controller.others
                    textStyle: Theme.type.labelSmall
                    color: Theme.colors.onPrimaryContainer
                }
            }

            AppIconButton {
                objectName: "downloadBannerCancel"
                implicitWidth: Theme.sizes.denseControl
                implicitHeight: Theme.sizes.denseControl
                iconName: "close"
                iconSize: Theme.sizes.iconSmall
                onClicked: controller.cancel()
            }
        }
    }
}
