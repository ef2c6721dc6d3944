// Frosted panels over a busy backdrop: the player's pill (radius 20, sigma 10), the channel
// list's panel (right corners 16, sigma 30) and a bordered card (radius 24, sigma 20).
import QtQuick
import Velto

SectionPage {
    id: section

    Item {
        width: parent.width
        height: 560

        // The picture the panels blur.
        Item {
            id: backdrop
            objectName: "frostedBackdrop"
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#1e3a8a" }
                    GradientStop { position: 0.5; color: "#9d174d" }
                    GradientStop { position: 1; color: "#ca8a04" }
                }
            }
            Repeater {
                model: 14
                Rectangle {
                    required property int index
                    x: (index * 137) % Math.max(1, backdrop.width - 80)
                    y: (index * 89) % 480
                    width: 60 + (index % 4) * 30
                    height: width
                    radius: index % 2 ? width / 2 : 8
                    color: ["#22d3ee", "#f472b6", "#a3e635", "#ffffff", "#111827"][index % 5]
                }
            }
            Repeater {
                model: 6
                Text {
                    required property int index
                    x: 24
                    y: 20 + index * 90
                    text: "VELTO PLAYER · FROSTED GLASS · 12345"
                    font.pixelSize: 40
                    font.weight: Font.ExtraBold
                    color: index % 2 ? "white" : "black"
                }
            }
        }

        FrostedContainer {
            objectName: "frostedPill"
            backdrop: backdrop
            x: 24
            y: 24
            width: 300
            height: 56
            radius: 20
            sigmaX: 10
            sigmaY: 10
            color: Qt.rgba(0, 0, 0, 0.35)
            borderWidth: 1
            borderColor: Qt.rgba(1, 1, 1, 0.12)
            padding: 16
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Radius 20 · sigma 10"
                textStyle: Theme.type.titleSmall
                color: "white"
            }
        }

        FrostedContainer {
            objectName: "frostedList"
            backdrop: backdrop
            x: 0
            y: 100
            width: Math.min(360, parent.width * 0.45)
            height: 440
            borderRadius: ({ topRight: 16, bottomRight: 16 })
            radius: 99
            sigmaX: 30
            sigmaY: 30
            color: Qt.rgba(0.04, 0.04, 0.06, 0.55)
            padding: 20
            Column {
                spacing: 12
                StyledText { text: "Channels"; textStyle: Theme.type.titleLarge; weight: 800; color: "white" }
                StyledText { text: "Right corners 16 · sigma 30"; textStyle: Theme.type.bodyMedium; color: "#ccffffff" }
                Repeater {
                    model: ["1  TF1 HD", "2  France 2", "3  Arte", "4  BBC One"]
                    StyledText { required property string modelData; text: modelData; textStyle: Theme.type.bodyLarge; color: "white" }
                }
            }
        }

        FrostedContainer {
            objectName: "frostedCard"
            backdrop: backdrop
            x: parent.width - width - 24
            y: 140
            width: Math.min(340, parent.width * 0.42)
            height: 220
            radius: 24
            sigmaX: 20
            sigmaY: 20
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.22) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.06) }
            }
            borderWidth: 1
            borderColor: Qt.rgba(1, 1, 1, 0.3)
            padding: 20
            StyledText {
                width: parent.width
                text: "Radius 24 · sigma 20 · gradient and border over the blur"
                textStyle: Theme.type.titleMedium
                color: "white"
                wrapMode: Text.Wrap
            }
        }
    }
}
