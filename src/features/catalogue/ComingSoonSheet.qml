// What a row shows of a title that is announced and not yet available, instead of its detail
// page: the poster, the title, the year and rating, "Not Available" and the description. No
// button: it closes as every sheet does.
import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Velto

BottomSheet {
    id: sheet
    objectName: "comingSoonSheet"
    required property var channel
    readonly property string lang: L10n.localeName
    readonly property var posterUrl: channel ? channel.localizedPosterImageValue(lang) : null
    readonly property var description: channel ? channel.localizedDescriptionValue(lang) : null

    color: Theme.colors.background
    cornerRadius: 20
    showHandle: false
    topSpace: 20
    bottomSpace: 20 + 16

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        spacing: 16
        Item {
            visible: !!sheet.posterUrl
            Layout.preferredWidth: 80
            Layout.preferredHeight: 120
            Layout.alignment: Qt.AlignTop
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Theme.colors.card
                visible: poster.status !== Image.Ready
            }
            NetImage {
                id: poster
                objectName: "comingSoonPoster"
                anchors.fill: parent
                url: sheet.posterUrl ? sheet.posterUrl : ""
                decodeWidth: 160
                visible: status === Image.Ready
                layer.enabled: visible
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: poster.width
                        height: poster.height
                        radius: 8
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 0
            StyledText {
                objectName: "comingSoonTitle"
                Layout.fillWidth: true
                text: sheet.channel ? sheet.channel.localizedTitle(sheet.lang) : ""
                textStyle: Theme.type.titleLarge
                font.weight: Font.Bold
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.topMargin: 4
                spacing: 0
                StyledText {
                    objectName: "comingSoonYear"
                    visible: sheet.channel && sheet.channel.tmdbYear !== null && sheet.channel.tmdbYear !== undefined
                    Layout.rightMargin: 12
                    text: visible ? String(sheet.channel.tmdbYear) : ""
                    textStyle: Theme.type.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
                Icon {
                    visible: rating.visible
                    name: "star_rounded"
                    size: 16
                    color: "#FFC107"
                }
                StyledText {
                    id: rating
                    objectName: "comingSoonRating"
                    visible: sheet.channel && sheet.channel.tmdbRating !== null && sheet.channel.tmdbRating !== undefined
                    Layout.leftMargin: 4
                    text: visible ? Number(sheet.channel.tmdbRating).toFixed(1) : ""
                    textStyle: Theme.type.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
            }
            Rectangle {
                Layout.topMargin: 8
                implicitWidth: badge.implicitWidth + 16
                implicitHeight: badge.implicitHeight + 8
                radius: 8
                color: Theme.alpha("#FF9800", 0.15)
                StyledText {
                    id: badge
                    objectName: "comingSoonBadge"
                    anchors.centerIn: parent
                    text: L10n.cardNotAvailable
                    textStyle: Theme.type.labelLarge
                    color: "#FF9800"
                }
            }
        }
    }
    StyledText {
        objectName: "comingSoonDescription"
        visible: !!sheet.description
        Layout.fillWidth: true
        Layout.topMargin: 16
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        text: sheet.description ? sheet.description : ""
        textStyle: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
    }
}
