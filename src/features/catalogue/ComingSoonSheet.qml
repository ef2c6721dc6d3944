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
    cornerRadius: Theme.radius.xl
    showHandle: false
    topSpace: 20
    bottomSpace: 20 + 16

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.xl
        Layout.rightMargin: Theme.spacing.xl
        spacing: Theme.spacing.l
        Item {
            visible: !!sheet.posterUrl
            Layout.preferredWidth: 80
            Layout.preferredHeight: 120
            Layout.alignment: Qt.AlignTop
            Rectangle {
                anchors.fill: parent
                radius: Theme.radius.s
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
                        radius: Theme.radius.s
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
                Layout.topMargin: Theme.spacing.xs
                spacing: 0
                StyledText {
                    objectName: "comingSoonYear"
                    visible: sheet.channel && sheet.channel.tmdbYear !== null && sheet.channel.tmdbYear !== undefined
                    Layout.rightMargin: Theme.spacing.m
                    text: visible ? String(sheet.channel.tmdbYear) : ""
                    textStyle: Theme.type.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
                Icon {
                    visible: rating.visible
                    name: "star_rounded"
                    size: Theme.sizes.iconTiny
                    color: Theme.colors.rating
                }
                StyledText {
                    id: rating
                    objectName: "comingSoonRating"
                    visible: sheet.channel && sheet.channel.tmdbRating !== null && sheet.channel.tmdbRating !== undefined
                    Layout.leftMargin: Theme.spacing.xs
                    text: visible ? Number(sheet.channel.tmdbRating).toFixed(1) : ""
                    textStyle: Theme.type.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
            }
            Rectangle {
                Layout.topMargin: Theme.spacing.s
                implicitWidth: badge.implicitWidth + 16
                implicitHeight: badge.implicitHeight + 8
                radius: Theme.radius.s
                color: Theme.alpha(Theme.colors.warning, 0.15)
                StyledText {
                    id: badge
                    objectName: "comingSoonBadge"
                    anchors.centerIn: parent
                    text: L10n.cardNotAvailable
                    textStyle: Theme.type.labelLarge
                    color: Theme.colors.warning
                }
            }
        }
    }
    StyledText {
        objectName: "comingSoonDescription"
        visible: !!sheet.description
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.l
        Layout.leftMargin: Theme.spacing.xl
        Layout.rightMargin: Theme.spacing.xl
        text: sheet.description ? sheet.description : ""
        textStyle: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
    }
}
