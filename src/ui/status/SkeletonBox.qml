// One placeholder shape. Under a Shimmer it only marks where the highlight paints.
import QtQuick
import Velto

Rectangle {
    color: Theme.colors.shimmerBase
}
