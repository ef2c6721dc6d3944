// Every skeleton placeholder, under the one sweeping highlight.
import QtQuick
import Velto

SectionPage {
    id: section

    GroupTitle { text: "SkeletonHeroSlider · SkeletonContentRow · SkeletonContinueWatchingRow" }
    Item {
        width: parent.width
        height: Math.min(hero.implicitHeight, 260)
        clip: true
        SkeletonHeroSlider { id: hero; objectName: "skeletonHero"; width: parent.width }
    }
    SkeletonContentRow { objectName: "skeletonContentRow"; width: parent.width + 2 * section.side; x: -section.side }
    SkeletonContinueWatchingRow { objectName: "skeletonContinueRow"; width: parent.width + 2 * section.side; x: -section.side }

    GroupTitle { text: "SkeletonCategoryRow (own highlight, and without)" }
    SkeletonCategoryRow { objectName: "skeletonCategoryRow"; width: parent.width }
    SkeletonCategoryRow { objectName: "skeletonCategoryRowPlain"; width: parent.width; withHighlight: false }

    GroupTitle { text: "SkeletonCatalogueList · SkeletonListScreen · SkeletonGridScreen · SkeletonDetailScreen" }
    Flow {
        width: parent.width
        spacing: 16
        Item {
            width: Math.min(parent.width, 760)
            height: 420
            clip: true
            SkeletonCatalogueList { objectName: "skeletonCatalogue"; width: parent.width; height: parent.height }
        }
        SkeletonListScreen { objectName: "skeletonList"; width: 340; height: 420 }
        SkeletonGridScreen { objectName: "skeletonGrid"; width: 340; height: 420 }
        SkeletonDetailScreen { objectName: "skeletonDetail"; width: 340; height: 600 }
    }
}
