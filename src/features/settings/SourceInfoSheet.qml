// The information sheet of a source: its name, the counts of its content and, for an Xtream
// source, the provider account. It opens at half the window's height and can be dragged between
// 30 % and 80 % of it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

BottomSheet {
    id: sheet
    objectName: "sourceInfoSheet"
    required property var source
    color: Theme.colors.surfaceContainer
    cornerRadius: Theme.radius.l
    heightFraction: 0.5
    minHeightFraction: 0.3
    maxHeightFraction: 0.8

    SourceInfoController {
        id: info
        source: sheet.source
    }

    // A label on the start side, the value (and its hint) on the end side.
    component InfoRow: RowLayout {
        id: row
        property string label
        property string value
        property color valueColor: Theme.colors.onSurface
        property string hint
        Layout.fillWidth: true
        spacing: Theme.spacing.l
        StyledText {
            Layout.alignment: Qt.AlignTop
            text: row.label
            textStyle: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
        Item { Layout.fillWidth: true }
        ColumnLayout {
            spacing: Theme.spacing.xxs
            StyledText {
                objectName: "sourceInfoValue"
                Layout.alignment: Qt.AlignRight
                text: row.value
                textStyle: Theme.type.bodyMedium
                font.weight: Font.DemiBold
                color: row.valueColor
            }
            StyledText {
                Layout.alignment: Qt.AlignRight
                visible: row.hint !== ""
                text: row.hint
                textStyle: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
    }

    Flickable {
        id: scroller
        Layout.fillWidth: true
        Layout.preferredHeight: sheet.height - sheet.topSpace - Theme.spacing.l - Theme.spacing.xs
        contentWidth: width
        contentHeight: content.implicitHeight + Theme.spacing.xxl
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: Theme.spacing.xxl
            width: scroller.width - 2 * Theme.spacing.xxl
            spacing: Theme.spacing.l

            StyledText {
                objectName: "sourceInfoTitle"
                Layout.fillWidth: true
                text: info.name
                textStyle: Theme.type.headlineSmall
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }

            InfoRow {
                objectName: "sourceInfoChannels"
                visible: info.channels !== ""
                label: L10n.sourceInfoChannels
                value: info.channels
                hint: L10n.sourceInfoChannelsHint
            }

            StyledText {
                objectName: "sourceInfoXtreamOnly"
                Layout.fillWidth: true
                visible: !info.isXtream
                text: L10n.sourceInfoXtreamOnly
                textStyle: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }

            // The provider account of an Xtream source.
            BusySpinner {
                objectName: "sourceInfoAccountLoading"
                Layout.alignment: Qt.AlignHCenter
                visible: info.isXtream && info.accountState === SourceInfoController.AccountLoading
                width: Theme.sizes.iconLarge
                height: Theme.sizes.iconLarge
            }
            StyledText {
                objectName: "sourceInfoAccountFailed"
                Layout.fillWidth: true
                visible: info.isXtream && info.accountState === SourceInfoController.AccountFailed
                text: L10n.sourceInfoProviderFailed
                textStyle: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            AppDivider {
                Layout.fillWidth: true
                visible: info.isXtream && info.accountState === SourceInfoController.AccountLoaded
            }
            Repeater {
                model: info.accountRows
                delegate: InfoRow {
                    required property var modelData
                    objectName: "sourceInfoRow_" + modelData.key
                    label: modelData.label
                    value: modelData.value
                    valueColor: modelData.tone === "success" ? Theme.colors.success
                              : modelData.tone === "danger" ? Theme.colors.danger
                              : modelData.tone === "warning" ? Theme.colors.warning : Theme.colors.onSurface
                }
            }
        }
    }
}
