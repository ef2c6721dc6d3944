// The header of a grid of titles: how many there are on the left, the order (name, rating, year)
// on the right. Its parts are named after `namePrefix` ("<prefix>Count", "<prefix>Sort" and its
// segments "<prefix>SortName", "SortRating", "SortYear").
import QtQuick
import Velto

Item {
    id: header
    property string namePrefix
    property string countText
    property int sortMode: 0
    signal sortChosen(int mode)

    height: 56
    StyledText {
        objectName: header.namePrefix + "Count"
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        text: header.countText
        font.pixelSize: 12
        color: Theme.colors.muted
    }
    SegmentedButton {
        objectName: header.namePrefix + "Sort"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        segments: [
            { text: L10n.categorySortName, objectName: header.namePrefix + "SortName" },
            { text: L10n.categorySortRating, objectName: header.namePrefix + "SortRating" },
            { text: L10n.categorySortYear, objectName: header.namePrefix + "SortYear" }
        ]
        currentIndex: header.sortMode
        onActivated: index => header.sortChosen(index)
    }
}
