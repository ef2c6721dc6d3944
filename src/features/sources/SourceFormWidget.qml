// The embeddable form of a new source: an Xtream account (server, user name, password) or an M3U
// playlist address, a display name and an optional automatic-synchronisation interval. It has no
// button of its own: after every change it emits `changed` with a complete SourceFormData, or with
// null while the form is incomplete or invalid; the page decides what to do with it. A sheet
// that checks and sends the form itself hands in its own controller (one that extends
// SourceFormController) and may show a mode control of its own.
import QtQuick
import Velto

Column {
    id: root
    property SourceFormController controller: SourceFormController {}
    // The Xtream / M3U segments; off where the page shows a mode control of its own.
    property bool showsMode: true
    property string intervalHelp: L10n.sourceFormIntervalHelp
    // A request of the page runs: the switch waits for it.
    property bool busy: false
    // The last report (a SourceFormData or null).
    readonly property var report: root.controller.report
    signal changed(var data)
    // The keyboard's done key on the last field.
    signal submitted()

    spacing: 0

    Connections {
        target: root.controller
        function onReported(data) { root.changed(data) }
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
        visible: root.showsMode
        segments: [
            { text: L10n.sourceFormXtream, icon: "dns", objectName: "sourceFormModeXtream" },
            { text: L10n.sourceFormM3u, icon: "link", objectName: "sourceFormModeM3u" }
        ]
        currentIndex: root.controller.xtream ? 0 : 1
        onActivated: index => root.controller.xtream = index === 0
    }

    Item { visible: root.showsMode; width: 1; height: Theme.spacing.xl }

    ControlledField {
        objectName: "sourceFormName"
        label: L10n.sourceFormName
        prefixIcon: "label"
        textInputAction: "next"
        source: root.controller.name
        onChanged: text => root.controller.name = text
    }

    Item { width: 1; height: Theme.spacing.l }

    SwitchListTile {
        objectName: "sourceFormAutoSync"
        width: root.width
        horizontalPadding: 0
        title: L10n.sourceFormAutoSync
        subtitle: L10n.sourceFormAutoSyncSubtitle
        enabled: !root.busy
        checked: root.controller.autoSync
        onToggled: on => root.controller.autoSync = on
    }

    Item { width: 1; height: Theme.spacing.l }

    Column {
        visible: root.controller.autoSync
        width: root.width
        ControlledField {
            objectName: "sourceFormInterval"
            label: L10n.sourceFormInterval
            helperText: root.intervalHelp
            prefixIcon: "schedule"
            keyboardType: "number"
            textInputAction: "next"
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            source: root.controller.interval
            onChanged: text => root.controller.interval = text
        }
        Item { width: 1; height: Theme.spacing.l }
    }

    Column {
        visible: root.controller.xtream
        width: root.width
        ControlledField {
            objectName: "sourceFormHost"
            label: L10n.sourceFormServerUrl
            hint: L10n.sourceFormServerHint
            prefixIcon: "dns"
            keyboardType: "url"
            textInputAction: "next"
            source: root.controller.host
            onChanged: text => root.controller.host = text
        }
        Item { width: 1; height: Theme.spacing.l }
        ControlledField {
            objectName: "sourceFormUsername"
            label: L10n.sourceFormUsername
            prefixIcon: "person"
            textInputAction: "next"
            source: root.controller.username
            onChanged: text => root.controller.username = text
        }
        Item { width: 1; height: Theme.spacing.l }
        ControlledField {
            objectName: "sourceFormPassword"
            label: L10n.sourceFormPassword
            prefixIcon: "lock"
            textInputAction: "done"
            obscureText: root.controller.passwordHidden
            source: root.controller.password
            onChanged: text => root.controller.password = text
            onSubmitted: root.submitted()
            suffix: Component {
                AppIconButton {
                    objectName: "sourceFormPasswordVisibility"
                    iconName: root.controller.passwordHidden ? "visibility_off" : "visibility"
                    Accessible.name: root.controller.passwordHidden ? L10n.sourceFormShowPassword : L10n.sourceFormHidePassword
                    // The eye changes nothing the form reports.
                    onClicked: root.controller.togglePasswordHidden()
                }
            }
        }
    }

    ControlledField {
        objectName: "sourceFormM3u"
        visible: !root.controller.xtream
        label: L10n.sourceFormM3u
        hint: L10n.sourceFormM3uHint
        prefixIcon: "link"
        keyboardType: "url"
        textInputAction: "done"
        source: root.controller.m3uUrl
        onChanged: text => root.controller.m3uUrl = text
        onSubmitted: root.submitted()
    }
}
