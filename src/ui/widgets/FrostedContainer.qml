// A rounded panel that blurs what lies behind it: the `backdrop` item (the video, the page under
// an overlay) is sampled under the panel, blurred with a Gaussian of sigmaX / sigmaY, clipped to
// the panel's corners, and the decoration and the content are drawn over it. Without a backdrop
// only the decoration shows. The backdrop must not contain the panel.
import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Velto

Item {
    id: root
    // Per-corner radii { topLeft, topRight, bottomLeft, bottomRight }; when absent `radius` is
    // used for all four corners.
    property var borderRadius: null
    property real radius: 0
    property real sigmaX: 0
    property real sigmaY: 0
    property Item backdrop: null
    // Painted under the blur: a backdrop without a ground of its own (a page over the window's
    // colour) blurs into a translucent picture, through which the backdrop itself would show
    // sharp. Its own colour, usually the page's background.
    property color ground: "transparent"
    // The decoration painted over the blur.
    property color color: "transparent"
    property Gradient gradient: null
    property real borderWidth: 0
    property color borderColor: "transparent"
    // Inner padding around the content.
    property real padding: 0
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    default property alias content: contentArea.data

    readonly property real topLeftRadius: borderRadius ? (borderRadius.topLeft || 0) : radius
    readonly property real topRightRadius: borderRadius ? (borderRadius.topRight || 0) : radius
    readonly property real bottomLeftRadius: borderRadius ? (borderRadius.bottomLeft || 0) : radius
    readonly property real bottomRightRadius: borderRadius ? (borderRadius.bottomRight || 0) : radius

    readonly property real sigma: (sigmaX + sigmaY) / 2
    readonly property bool blurring: backdrop !== null && sigma > 0 && width > 0 && height > 0
    // Strong blurs are computed at a quarter or half of the resolution: the same picture, far
    // fewer samples.
    readonly property real _downscale: sigma >= 12 ? 4 : sigma >= 6 ? 2 : 1
    // What lies up to three deviations outside the panel blurs into its edges.
    readonly property real _margin: Math.ceil(3 * sigma)

    implicitWidth: contentArea.childrenRect.width + leftPadding + rightPadding
    implicitHeight: contentArea.childrenRect.height + topPadding + bottomPadding

    // The part of the backdrop under the panel and around it, kept inside the backdrop (the blur
    // repeats its edge pixels beyond it), checked before every frame: the panel or anything
    // around it may have moved.
    property rect _area: Qt.rect(0, 0, 0, 0)
    property point _offset: Qt.point(0, 0)
    function _updateArea() {
        if (!blurring)
            return
        const p = root.mapToItem(backdrop, 0, 0)
        const left = Math.max(0, p.x - _margin)
        const top = Math.max(0, p.y - _margin)
        const right = Math.min(backdrop.width, p.x + width + _margin)
        const bottom = Math.min(backdrop.height, p.y + height + _margin)
        const area = Qt.rect(left, top, Math.max(1, right - left), Math.max(1, bottom - top))
        if (area.x !== _area.x || area.y !== _area.y || area.width !== _area.width || area.height !== _area.height)
            _area = area
        if (_offset.x !== left - p.x || _offset.y !== top - p.y)
            _offset = Qt.point(left - p.x, top - p.y)
    }
    onBlurringChanged: _updateArea()
    Component.onCompleted: _updateArea()
    Connections {
        target: root.blurring ? root.Window.window : null
        function onAfterAnimating() { root._updateArea() }
    }

    ShaderEffectSource {
        id: behind
        visible: false
        sourceItem: root.blurring ? root.backdrop : null
        sourceRect: root._area
        textureSize: Qt.size(Math.ceil(root._area.width / root._downscale), Math.ceil(root._area.height / root._downscale))
        live: true
        smooth: true
    }

    GaussianBlur {
        id: blur
        readonly property real deviationScaled: root.sigma / root._downscale
        visible: false
        width: Math.ceil(root._area.width / root._downscale)
        height: Math.ceil(root._area.height / root._downscale)
        source: behind
        deviation: deviationScaled
        radius: Math.ceil(2.5 * deviationScaled)
        samples: 2 * radius + 1
    }

    RoundedBox {
        id: mask
        anchors.fill: parent
        visible: false
        color: "black"
        topLeftRadius: root.topLeftRadius
        topRightRadius: root.topRightRadius
        bottomLeftRadius: root.bottomLeftRadius
        bottomRightRadius: root.bottomRightRadius
    }

    RoundedBox {
        objectName: "frostedGround"
        anchors.fill: parent
        visible: root.blurring && root.ground.a > 0
        color: root.ground
        topLeftRadius: root.topLeftRadius
        topRightRadius: root.topRightRadius
        bottomLeftRadius: root.bottomLeftRadius
        bottomRightRadius: root.bottomRightRadius
    }

    Item {
        id: blurLayer
        objectName: "frostedBlur"
        anchors.fill: parent
        visible: root.blurring
        layer.enabled: root.blurring
        layer.effect: OpacityMask {
            maskSource: mask
        }
        // The blur, computed small, shown at full size.
        ShaderEffectSource {
            x: root._offset.x
            y: root._offset.y
            width: root._area.width
            height: root._area.height
            sourceItem: root.blurring ? blur : null
            smooth: true
        }
    }

    RoundedBox {
        anchors.fill: parent
        color: root.color
        gradient: root.gradient
        borderWidth: root.borderWidth
        borderColor: root.borderColor
        topLeftRadius: root.topLeftRadius
        topRightRadius: root.topRightRadius
        bottomLeftRadius: root.bottomLeftRadius
        bottomRightRadius: root.bottomRightRadius
    }

    Item {
        id: contentArea
        x: root.leftPadding
        y: root.topPadding
        width: Math.max(0, root.width - root.leftPadding - root.rightPadding)
        height: Math.max(0, root.height - root.topPadding - root.bottomPadding)
    }
}
