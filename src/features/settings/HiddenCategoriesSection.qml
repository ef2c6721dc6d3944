// The settings' content filters: the heading and the hidden-categories row, whose subtitle counts
// the profile's hidden categories; it opens the picker.
import QtQuick
import Velto

Column {
    id: section
    objectName: "hiddenCategoriesSection"
    readonly property alias controller: controller

    HiddenCategoriesController {
        id: controller
        view: section
    }

    StyledText {
        objectName: "contentFiltersHeading"
        width: section.width
        height: Theme.sizes.touchTarget
        verticalAlignment: Text.AlignVCenter
        text: L10n.prefsContentFilters
        textStyle: Theme.type.titleMedium
        font.weight: Font.Bold
    }

    PrefsListRow {
        objectName: "hiddenCategoriesRow"
        width: section.width
        iconName: "visibility_off"
        title: L10n.prefsHiddenTitle
        subtitle: controller.subtitle
        chevron: true
        onClicked: controller.openPicker()
    }
}
