import QtQuick
import Velto

StyledText {
    textStyle: Theme.type.titleMedium
    color: Theme.colors.primary
    topPadding: 8
}
