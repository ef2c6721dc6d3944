// The edit variant of the profile dialog, started from the profile given as `profile`.
import QtQuick
import Velto

ProfileDialog {
    objectName: "editProfileDialog"
}
