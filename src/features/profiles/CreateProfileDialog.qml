// The create variant of the profile dialog: an empty form and the source section.
import QtQuick
import Velto

ProfileDialog {
    objectName: "createProfileDialog"
}
