// The settings' playback section: the heading, then the default quality, the buffer level and
// the next-episode trigger (drop-downs over local preferences), the multi-screen switch and, only
// while multi-screen is off, the automatic source switch. A row shows once its value is read.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Column {
    id: section
    objectName: "playbackSection"
    readonly property alias controller: controller

    PlaybackPreferencesController {
        id: controller
    }

    component Heading: StyledText {
        width: parent ? parent.width : 0
        height: Theme.sizes.touchTarget
        verticalAlignment: Text.AlignVCenter
        textStyle: Theme.type.titleMedium
        font.weight: Font.Bold
    }

    Heading {
        objectName: "playbackHeading"
        text: L10n.prefsPlayback
    }

    PrefsListRow {
        objectName: "qualityRow"
        width: section.width
        visible: controller.qualityLoaded
        focusPolicy: Qt.NoFocus
        iconName: "hd"
        title: L10n.prefsQualityTitle
        subtitle: L10n.prefsQualitySubtitle
        AppComboBox {
            objectName: "qualityBox"
            model: controller.qualityOptions
            currentIndex: controller.qualityIndex
            onActivated: index => controller.chooseQuality(index)
        }
    }

    PrefsListRow {
        objectName: "bufferRow"
        width: section.width
        visible: controller.bufferLoaded
        focusPolicy: Qt.NoFocus
        iconName: "speed"
        title: L10n.prefsBufferTitle
        subtitle: L10n.prefsBufferSubtitle
        AppComboBox {
            objectName: "bufferBox"
            model: controller.bufferOptions
            currentIndex: controller.bufferIndex
            onActivated: index => controller.chooseBuffer(index)
        }
    }

    PrefsListRow {
        objectName: "triggerRow"
        width: section.width
        visible: controller.triggerLoaded
        focusPolicy: Qt.NoFocus
        iconName: "skip_next"
        title: L10n.prefsTriggerTitle
        subtitle: L10n.prefsTriggerSubtitle
        AppComboBox {
            objectName: "triggerBox"
            model: controller.triggerOptions
            currentIndex: controller.triggerIndex
            onActivated: index => controller.chooseTrigger(index)
        }
    }

    PrefsListRow {
        objectName: "multiScreenRow"
        width: section.width
        visible: controller.multiScreenLoaded
        iconName: "devices"
        title: L10n.prefsMultiScreenTitle
        subtitle: L10n.prefsMultiScreenSubtitle
        onClicked: controller.setMultiScreen(!controller.multiScreen)
        AppSwitch {
            objectName: "multiScreenSwitch"
            checked: controller.multiScreen
            // The row takes the click and the focus.
            focusPolicy: Qt.NoFocus
            enabled: false
        }
    }

    PrefsListRow {
        objectName: "autoSwitchRow"
        width: section.width
        visible: controller.autoSwitchShown
        enabled: controller.autoSwitchEnabled
        iconName: "swap_horiz"
        title: L10n.prefsAutoSwitchTitle
        subtitle: controller.autoSwitchEnabled ? L10n.prefsAutoSwitchSubtitle : L10n.prefsAutoSwitchNeedsTwo
        onClicked: controller.setAutoSwitch(!controller.autoSwitchChecked)
        AppSwitch {
            objectName: "autoSwitchSwitch"
            checked: controller.autoSwitchChecked
            focusPolicy: Qt.NoFocus
            enabled: false
            opacity: controller.autoSwitchEnabled ? 1 : 0.38
        }
    }
}
