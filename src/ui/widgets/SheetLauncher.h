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

// The same for QML: `Sheets.open(item, "features/catalogue/ComingSoonSheet.qml", {channel: c})`.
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
};

}  // namespace velto
