// Fills the stack positions of My Lists and Search, which open pages of their own: never shown.
import QtQuick

Item {}
