// The quick actions of a title, opened from its card. For now it names the title and offers
// "Replay" for a live channel that keeps an archive, which closes the sheet with the channel as
// its result (the card then opens the catch-up programmes).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

BottomSheet {
    id: sheet
    objectName: "quickActionsSheet"
    required property var channel
    readonly property bool offersReplay: channel && channel.isLive && channel.tvArchive

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.xxl
        Layout.rightMargin: Theme.spacing.l
        spacing: Theme.spacing.m
        StyledText {
            objectName: "quickActionsTitle"
            Layout.fillWidth: true
            text: sheet.channel ? sheet.channel.localizedTitle(L10n.localeName) : ""
            textStyle: Theme.type.titleLarge
            font.weight: Font.Bold
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        AppIconButton {
            objectName: "quickActionsClose"
            iconName: "close"
            Accessible.name: L10n.quickClose
            onClicked: sheet.close()
        }
    }

    ItemDelegate {
        id: replay
        objectName: "quickActionsReplay"
        visible: sheet.offersReplay
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.m
        leftPadding: Theme.spacing.xxl
        rightPadding: Theme.spacing.xxl
        focus: visible
        activeFocusOnTab: true
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: {
            sheet.result = sheet.channel
            sheet.close()
        }
        background: Rectangle {
            color: replay.down ? Theme.alpha(Theme.colors.onSurface, 0.08)
                               : replay.hovered || replay.visualFocus ? Theme.alpha(Theme.colors.onSurface, 0.04) : "transparent"
        }
        contentItem: RowLayout {
            spacing: Theme.spacing.l
            Icon {
                name: "replay"
                color: "#42A5F5"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xxs
                StyledText {
                    Layout.fillWidth: true
                    text: L10n.quickReplay
                    textStyle: Theme.type.bodyLarge
                }
                StyledText {
                    objectName: "quickReplayDays"
                    Layout.fillWidth: true
                    text: sheet.channel ? L10n.quickReplayDays(sheet.channel.tvArchiveDuration) : ""
                    textStyle: Theme.type.bodySmall
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
