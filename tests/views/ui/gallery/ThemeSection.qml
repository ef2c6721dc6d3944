// The colour roles, the type scale, the spacing and corner scales and the themed components.
import QtQuick
import QtQuick.Layouts
import Velto

SectionPage {
    id: section

    GroupTitle { text: "Colour roles (seed #818CF8)" }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: ["primary", "onPrimary", "primaryContainer", "secondary", "tertiary", "error", "surface", "onSurface",
                    "onSurfaceVariant", "outline", "outlineVariant", "surfaceContainerLowest", "surfaceContainerLow",
                    "surfaceContainer", "surfaceContainerHigh", "surfaceContainerHighest", "background", "card", "accent",
                    "shimmerBase", "shimmerHighlight"]
            Rectangle {
                required property string modelData
                width: 128
                height: 52
                radius: 8
                color: Theme.colors[modelData]
                border.width: 1
                border.color: Theme.colors.outlineVariant
                Column {
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.margins: 6
                    Text {
                        text: parent.parent.modelData
                        font: Theme.type.labelSmall.font
                        color: Theme.alpha(Theme.colors[parent.parent.modelData].hslLightness > 0.55 ? "black" : "white", 0.87)
                    }
                    Text {
                        text: Theme.colors[parent.parent.modelData].toString()
                        font: Theme.type.labelSmall.font
                        color: Theme.alpha(Theme.colors[parent.parent.modelData].hslLightness > 0.55 ? "black" : "white", 0.6)
                    }
                }
            }
        }
    }

    GroupTitle { text: "Type scale (Plus Jakarta Sans)" }
    Grid {
        width: parent.width
        flow: Grid.TopToBottom
        rows: Math.ceil(12 / Math.max(1, Math.min(3, Math.floor(width / 420))))
        columnSpacing: 24
        rowSpacing: 2
        Repeater {
            model: ["displaySmall", "headlineMedium", "headlineSmall", "titleLarge", "titleMedium", "titleSmall",
                    "labelLarge", "labelMedium", "labelSmall", "bodyLarge", "bodyMedium", "bodySmall"]
            StyledText {
                required property string modelData
                width: 420
                elide: Text.ElideRight
                textStyle: Theme.type[modelData]
                text: modelData + " " + textStyle.size + "/" + textStyle.weight + " Réessayer"
            }
        }
    }

    GroupTitle { text: "The application's text styles" }
    Grid {
        width: parent.width
        flow: Grid.TopToBottom
        rows: Math.ceil(9 / Math.max(1, Math.min(3, Math.floor(width / 420))))
        columnSpacing: Theme.spacing.xxl
        rowSpacing: Theme.spacing.xxs
        Repeater {
            model: ["brandTitle", "displayCode", "headlineCode", "titleStatus", "bodyLead", "bodyNotice", "labelButton",
                    "labelProgress", "subtitleCue", "titleChannel", "headlineChannelNumber", "displayChannelNumber"]
            StyledText {
                required property string modelData
                width: 420
                elide: Text.ElideRight
                textStyle: Theme.type[modelData]
                text: modelData + " " + textStyle.size + "/" + textStyle.weight + " Réessayer"
            }
        }
    }

    GroupTitle { text: "Spacing scale" }
    Flow {
        width: parent.width
        spacing: Theme.spacing.l
        Repeater {
            model: ["xxs", "xs", "sNudge", "s", "mNudge", "m", "lNudge", "l", "xl", "xxl", "xxxl", "section", "page"]
            Column {
                required property string modelData
                spacing: Theme.spacing.xs
                Rectangle {
                    width: Theme.spacing[parent.modelData]
                    height: Theme.spacing.l
                    color: Theme.colors.primary
                }
                StyledText {
                    text: parent.modelData + " " + Theme.spacing[parent.modelData]
                    textStyle: Theme.type.labelSmall
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }

    GroupTitle { text: "Corner scale" }
    Flow {
        width: parent.width
        spacing: Theme.spacing.l
        Repeater {
            model: ["xs", "sNudge", "s", "m", "l", "xl", "xxl", "xxxl"]
            Column {
                required property string modelData
                spacing: Theme.spacing.xs
                Rectangle {
                    width: Theme.sizes.iconDisplayLarge
                    height: Theme.sizes.iconDisplayLarge
                    radius: Theme.radius[parent.modelData]
                    color: Theme.colors.primaryContainer
                    border.width: Theme.sizes.outline
                    border.color: Theme.colors.outline
                }
                StyledText {
                    text: parent.modelData + " " + Theme.radius[parent.modelData]
                    textStyle: Theme.type.labelSmall
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }

    GroupTitle { text: "Components" }
    Flow {
        width: parent.width
        spacing: 16
        FilledButton { objectName: "sampleButton"; text: "Retry"; iconName: "refresh" }
        FilledButton { text: "Continue" }
        FilledButton { text: "Disabled"; enabled: false }
        AppIconButton { iconName: "search" }
        AppIconButton { iconName: "favorite_rounded"; iconColor: Theme.colors.accent }
        AppIconButton { iconName: "person_outlined" }
        AppChip { text: "Action"; anchors.verticalCenter: undefined }
        AppChip { text: "Comedy"; iconName: "check"; checked: true }
        AppChip { text: "Netflix" }
    }

    Row {
        spacing: 16
        AppCard {
            objectName: "sampleCard"
            width: 220
            height: 120
            Column {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 6
                StyledText { text: "Card"; textStyle: Theme.type.titleMedium }
                StyledText {
                    width: parent.width
                    text: "Radius 14, flat, outlined in the light theme."
                    textStyle: Theme.type.bodySmall
                    color: Theme.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }
        Column {
            width: 260
            spacing: 0
            AppBar { width: parent.width; title: "Settings"; showBack: true }
            AppDivider { width: parent.width }
            AppNavigationBar {
                width: parent.width
                currentIndex: 0
                destinations: [{ icon: "home_rounded", label: "Home" }, { icon: "movie_rounded", label: "Movies" },
                               { icon: "live_tv_rounded", label: "Live" }, { icon: "settings_rounded", label: "Settings" }]
            }
        }
    }
}
