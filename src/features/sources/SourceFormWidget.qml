// The embeddable form of a new source: an Xtream account (server, user name, password) or an M3U
// playlist address, a display name and an optional automatic-synchronisation interval. It has no
// button of its own: after every change it emits `changed` with a complete SourceFormData, or with
// null while the form is incomplete or invalid; the page decides what to do with it.
import QtQuick
import Velto

Column {
    id: root
    // The last report (a SourceFormData or null).
    readonly property var report: controller.report
    signal changed(var data)

    spacing: 0

    SourceFormController {
        id: controller
        onReported: data => root.changed(data)
    }

    // Fields follow the controller where it changes a text itself (the default name, the
    // interval it fills in); typing does not break these bindings.
    component ControlledField: TvTextField {
        id: field
        property string source
        width: root.width
        border: "outline"
        Binding {
            target: field
            property: "text"
            value: field.source
        }
    }

    SegmentedButton {
        objectName: "sourceFormMode"
        segments: [
            { text: L10n.sourceFormXtream, icon: "dns", objectName: "sourceFormModeXtream" },
            { text: L10n.sourceFormM3u, icon: "link", objectName: "sourceFormModeM3u" }
        ]
        currentIndex: controller.xtream ? 0 : 1
        onActivated: index => controller.xtream = index === 0
    }

    Item { width: 1; height: Theme.spacing.xl }

    ControlledField {
        objectName: "sourceFormName"
        label: L10n.sourceFormName
        prefixIcon: "label"
        textInputAction: "next"
        source: controller.name
        onChanged: text => controller.name = text
    }

    Item { width: 1; height: Theme.spacing.l }

    SwitchListTile {
        objectName: "sourceFormAutoSync"
        width: root.width
        horizontalPadding: 0
        title: L10n.sourceFormAutoSync
        subtitle: L10n.sourceFormAutoSyncSubtitle
        checked: controller.autoSync
        onToggled: on => controller.autoSync = on
    }

    Item { width: 1; height: Theme.spacing.l }

    Column {
        visible: controller.autoSync
        width: root.width
        ControlledField {
            objectName: "sourceFormInterval"
            label: L10n.sourceFormInterval
            helperText: L10n.sourceFormIntervalHelp
            prefixIcon: "schedule"
            keyboardType: "number"
            textInputAction: "next"
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            source: controller.interval
            onChanged: text => controller.interval = text
        }
        Item { width: 1; height: Theme.spacing.l }
    }

    Column {
        visible: controller.xtream
        width: root.width
        ControlledField {
            objectName: "sourceFormHost"
            label: L10n.sourceFormServerUrl
            hint: L10n.sourceFormServerHint
            prefixIcon: "dns"
            keyboardType: "url"
            textInputAction: "next"
            source: controller.host
            onChanged: text => controller.host = text
        }
        Item { width: 1; height: Theme.spacing.l }
        ControlledField {
            objectName: "sourceFormUsername"
            label: L10n.sourceFormUsername
            prefixIcon: "person"
            textInputAction: "next"
            source: controller.username
            onChanged: text => controller.username = text
        }
        Item { width: 1; height: Theme.spacing.l }
        ControlledField {
            objectName: "sourceFormPassword"
            label: L10n.sourceFormPassword
            prefixIcon: "lock"
            textInputAction: "done"
            obscureText: controller.passwordHidden
            source: controller.password
            onChanged: text => controller.password = text
            suffix: Component {
                AppIconButton {
                    objectName: "sourceFormPasswordVisibility"
                    iconName: controller.passwordHidden ? "visibility_off" : "visibility"
                    Accessible.name: controller.passwordHidden ? L10n.sourceFormShowPassword : L10n.sourceFormHidePassword
                    // The eye changes nothing the form reports.
                    onClicked: controller.togglePasswordHidden()
                }
            }
        }
    }

    ControlledField {
        objectName: "sourceFormM3u"
        visible: !controller.xtream
        label: L10n.sourceFormM3u
        hint: L10n.sourceFormM3uHint
        prefixIcon: "link"
        keyboardType: "url"
        textInputAction: "done"
        source: controller.m3uUrl
        onChanged: text => controller.m3uUrl = text
    }
}
