// The sign-in pages' text field: a label over one line of text with a leading icon, an optional
// trailing item and an underline that takes the primary colour while editing. Hidden text shows
// dots. "next" passes the focus on, "done" submits. Interim: the shared form field of the UI kit
// replaces it (same property and signal names).
import QtQuick
import QtQuick.Layouts
import Velto

FocusScope {
    id: root

    property string text
    property string label
    property string hint
    property string prefixIcon
    property Component suffix: null
    property bool obscureText: false
    // "text" or "emailAddress".
    property string keyboardType: "text"
    // "next" or "done".
    property string textInputAction: "done"
    // "none" or "characters".
    property string textCapitalization: "none"
    property int textAlign: Text.AlignLeft
    property int maxLength: 0
    property font style: Qt.font({ family: Theme.fontFamily, pixelSize: 16 })
    readonly property Item editor: input
    readonly property bool editing: input.activeFocus

    signal changed(string text)
    signal submitted(string text)

    implicitHeight: column.implicitHeight
    implicitWidth: 320
    activeFocusOnTab: true

    // The editor follows `text` both ways without a binding that typing would break.
    onTextChanged: if (input.text !== text) input.text = text
    Component.onCompleted: input.text = text

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Text {
            text: root.label
            visible: root.label !== ""
            color: root.editing ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Icon {
                visible: root.prefixIcon !== ""
                name: root.prefixIcon
                size: 22
                color: root.editing ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(input.implicitHeight, 28) + 12

                TextInput {
                    id: input
                    objectName: root.objectName !== "" ? root.objectName + "Input" : ""
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    focus: true
                    font: root.style
                    color: Theme.colors.onSurface
                    selectionColor: Theme.colors.primary
                    selectedTextColor: Theme.colors.onPrimary
                    horizontalAlignment: root.textAlign
                    echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "•"
                    maximumLength: root.maxLength > 0 ? root.maxLength : 32767
                    clip: true
                    selectByMouse: true
                    inputMethodHints: (root.keyboardType === "emailAddress" ? Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase : Qt.ImhNone)
                                      | (root.textCapitalization === "characters" ? Qt.ImhUppercaseOnly : Qt.ImhNone)
                                      | (root.obscureText ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText : Qt.ImhNone)
                    onTextEdited: {
                        root.text = text
                        root.changed(text)
                    }
                    onAccepted: {
                        root.submitted(text)
                        if (root.textInputAction === "next") {
                            const next = root.nextItemInFocusChain(true)
                            if (next)
                                next.forceActiveFocus(Qt.TabFocusReason)
                        }
                    }

                    Text {
                        anchors.fill: parent
                        visible: input.text === "" && root.hint !== ""
                        text: root.hint
                        font: root.style
                        horizontalAlignment: root.textAlign
                        verticalAlignment: Text.AlignVCenter
                        color: Theme.colors.onSurfaceVariant
                        opacity: 0.6
                    }
                }

                // A click anywhere on the line edits it.
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.IBeamCursor
                    onPressed: mouse => {
                        input.forceActiveFocus(Qt.MouseFocusReason)
                        mouse.accepted = false
                    }
                }
            }

            Loader {
                active: root.suffix !== null
                sourceComponent: root.suffix
                visible: active
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: root.editing ? 2 : 1
            color: root.editing ? Theme.colors.primary : Theme.colors.outline
        }
    }
}
