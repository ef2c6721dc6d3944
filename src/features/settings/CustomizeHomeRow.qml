// The settings' "Customize Home" row: opens the sheet that orders the home screen's sections
// (each change is stored as it is made, so nothing waits for the sheet to close).
import QtQuick
import Velto

PrefsListRow {
    id: row
    objectName: "customizeHomeRow"
    iconName: "reorder"
    title: L10n.prefsCustomizeHome
    subtitle: L10n.prefsCustomizeHomeSubtitle
    chevron: true
    onClicked: Sheets.open(row, "features/settings/HomeSectionReorderSheet.qml")
}
