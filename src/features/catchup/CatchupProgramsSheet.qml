// The catch-up programmes of one live channel, in a sheet 85 % of the window high. The
// programme list itself comes with the catch-up browser; the sheet names the channel meanwhile.
import QtQuick
import QtQuick.Layouts
import Velto

BottomSheet {
    id: sheet
    objectName: "catchupProgramsSheet"
    required property var channel
    heightFraction: 0.85

    StyledText {
        objectName: "catchupProgramsTitle"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.xxl
        Layout.rightMargin: Theme.spacing.xxl
        text: sheet.channel ? sheet.channel.localizedTitle(L10n.localeName) : ""
        textStyle: Theme.type.titleLarge
        elide: Text.ElideRight
    }
}
