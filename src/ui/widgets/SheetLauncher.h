// Opens a sheet (a QML Popup of the module, usually a BottomSheet) over the window of the item
// that asks, for code that opens sheets from C++: the sheet belongs to the window, not to the
// asking item, so it stays open when that item goes (a recycled card), and it deletes itself
// once closed.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQuickItem;

namespace velto {

// `file` is the module path of the QML file ("features/catalogue/ComingSoonSheet.qml");
// `properties` are set before it completes. `onClosed` gets the sheet's `result` property as it
// closes. Returns the open popup, or null without a window or when the file does not load (the
// error goes to the console).
QObject* openSheet(QQuickItem* context, const QString& file, const QVariantMap& properties = {},
                   std::function<void(const QVariant& result)> onClosed = {});

// Qt hands a press on a modal popup also to the pointer handlers of the items under it (after
// the popup's own items accepted it, handlers below still take passive grabs), so a tap on a
// sheet's button would also tap the card under the sheet. A tap handler under sheets asks this
// as it fires: whether a modal popup that does not hold the item is up in its window (a sheet
// that the same tap closes is still up, in its closing transition).
bool pressCovered(const QQuickItem* item);

// Whether the active focus of the item's window is inside a popup (a sheet, a dialog): an item
// that loses the focus so gets it back as the popup closes.
bool focusInPopup(const QQuickItem* item);

// The same for QML: `Sheets.open(item, "features/catalogue/ComingSoonSheet.qml", {channel: c})`;
// a tap handler under sheets: `onTapped: if (!Sheets.pressCovered(parent)) ...`; an item losing
// the focus: `Sheets.focusInPopup(item)`.
class Sheets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Sheets(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QObject* open(QQuickItem* context, const QString& file, const QVariantMap& properties = {})
    {
        return openSheet(context, file, properties);
    }
    Q_INVOKABLE bool pressCovered(QQuickItem* item) const { return velto::pressCovered(item); }
    Q_INVOKABLE bool focusInPopup(QQuickItem* item) const { return velto::focusInPopup(item); }
};

}  // namespace velto
