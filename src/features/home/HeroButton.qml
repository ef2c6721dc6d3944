// An action button of the hero slide, over a dark backdrop: filled white with a black label, or
// the primary colour with its own label colour (`accent`), or outlined in white; a leading icon.
// Select, Return and Enter press it as Space does, so a remote control reaches it.
import QtQuick
import QtQuick.Templates as T
import Velto

T.Button {
    id: control
    property string iconName
    property bool outlined: false
    property bool accent: false
    // Off: neither Tab nor the arrows stop here (a slide out of sight).
    property bool focusable: true

    // On the primary colour its own text colour: white on the dark theme's pale primary is not
    // readable.
    readonly property color foreground: outlined ? "white" : accent ? Theme.colors.onPrimary : "black"

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Theme.spacing.xl
    rightPadding: Theme.spacing.xl
    topPadding: Theme.spacing.mNudge
    bottomPadding: Theme.spacing.mNudge
    font: Theme.filledButton.labelFont
    hoverEnabled: true
    // Kept while it holds the focus, which Qt requires.
    focusPolicy: focusable || activeFocus ? Qt.StrongFocus : Qt.NoFocus

    Keys.onPressed: (event) => {
        if (!event.isAutoRepeat && (event.key === Qt.Key_Select || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            control.clicked()
            event.accepted = true
        }
    }

    contentItem: Row {
        spacing: Theme.spacing.sNudge
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.iconName
            size: Theme.sizes.iconCompact
            color: control.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font: control.font
            color: control.foreground
        }
    }

    background: Rectangle {
        radius: 10
        color: control.outlined ? "transparent" : control.accent ? Theme.colors.primary : "white"
        border.width: control.outlined ? 1.5 : 0
        border.color: "white"
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.outlined ? "white" : control.foreground
            opacity: control.down ? 0.16 : control.hovered ? 0.08 : 0
        }
        // A remote control moves the focus here itself, so any focus shows.
        FocusRing {
            target: control
            targetRadius: parent.radius
            shown: control.activeFocus
        }
    }
}
