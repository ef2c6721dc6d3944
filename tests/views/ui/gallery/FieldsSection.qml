// The text field in the forms' variants.
import QtQuick
import Velto

SectionPage {
    id: section
    TvFocus.scope: true
    readonly property real fieldWidth: Math.min(400, width - 2 * side)

    GroupTitle { text: "Text fields" }
    Flow {
        width: parent.width
        spacing: 24
        TvTextField {
            objectName: "emailField"
            width: section.fieldWidth
            label: "Email"
            prefixIcon: "email_outlined"
            border: "outline"
            keyboardType: "emailAddress"
            textInputAction: "next"
            text: "viewer@example.com"
        }
        TvTextField {
            id: password
            objectName: "passwordField"
            width: section.fieldWidth
            label: "Password"
            prefixIcon: "lock_outlined"
            border: "outline"
            obscureText: hidden
            property bool hidden: true
            textInputAction: "done"
            text: "secret12"
            suffix: Component {
                AppIconButton {
                    iconName: password.hidden ? "visibility_off_outlined" : "visibility_outlined"
                    onClicked: password.hidden = !password.hidden
                }
            }
        }
        TvTextField {
            objectName: "nameField"
            width: section.fieldWidth
            label: "Source name"
            prefixIcon: "label_outlined"
            border: "outline"
            helperText: "Shown in your sources list"
        }
        TvTextField {
            objectName: "pinField"
            width: section.fieldWidth
            label: "PIN"
            hint: "4 digits"
            prefixIcon: "lock_outlined"
            border: "outline"
            keyboardType: "number"
            obscureText: true
            maxLength: 4
            errorText: "Wrong PIN"
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            text: "12"
        }
        TvTextField {
            objectName: "codeField"
            width: section.fieldWidth
            hint: "ABC123"
            border: "underline"
            textCapitalization: "characters"
            textAlign: Text.AlignHCenter
            maxLength: 6
            style: Theme.type.headlineSmall.font
        }
        TvTextField {
            objectName: "searchField"
            width: section.fieldWidth
            hint: "Search movies, series, channels..."
            border: "none"
            style: Theme.type.bodyLarge.font
        }
        TvTextField {
            objectName: "importField"
            width: section.fieldWidth
            height: 160
            border: "outline"
            hint: "\"version\": 1, ..."
            maxLines: 0
            expands: true
            text: "{\n  \"version\": 1,\n  \"profile\": \"Living room\"\n}"
        }
    }
}
