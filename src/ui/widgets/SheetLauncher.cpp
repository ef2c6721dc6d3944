#include "ui/widgets/SheetLauncher.h"

#include <QDebug>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace velto {

namespace {

// Hears the popup's `closed`, which only a string connection reaches (the popup's class is
// private to Qt).
class ClosedRelay : public QObject {
    Q_OBJECT
public:
    ClosedRelay(QObject* sheet, std::function<void(const QVariant&)> onClosed) : QObject(sheet), m_onClosed(std::move(onClosed)) {}

public slots:
    void closed()
    {
        QObject* sheet = parent();
        QVariant result = sheet->property("result");
        // A `var` property reads as the script value that holds it.
        if (result.metaType() == QMetaType::fromType<QJSValue>())
            result = result.value<QJSValue>().toVariant();
        if (m_onClosed)
            std::exchange(m_onClosed, {})(result);
        sheet->deleteLater();
    }

private:
    std::function<void(const QVariant&)> m_onClosed;
};

// The item of the topmost visible modal popup of the window. Popups are found as objects, since
// a popup's item does not name its popup; this runs once a tap, at the pace of a hand.
QQuickItem* topModalPopupItem(QQuickWindow* window)
{
    QQuickItem* top = nullptr;
    const auto objects = window->findChildren<QObject*>();
    for (QObject* object : objects) {
        if (!object->inherits("QQuickPopup") || !object->property("visible").toBool() || !object->property("modal").toBool())
            continue;
        auto* content = object->property("contentItem").value<QQuickItem*>();
        QQuickItem* popupItem = content ? content->parentItem() : nullptr;
        if (popupItem && (!top || popupItem->z() >= top->z()))
            top = popupItem;
    }
    return top;
}

}  // namespace

bool pressCovered(const QQuickItem* item)
{
    QQuickWindow* window = item ? item->window() : nullptr;
    QQuickItem* popup = window ? topModalPopupItem(window) : nullptr;
    return popup && popup != item && !popup->isAncestorOf(item);
}

bool focusInPopup(const QQuickItem* item)
{
    QQuickWindow* window = item ? item->window() : nullptr;
    for (QQuickItem* at = window ? window->activeFocusItem() : nullptr; at; at = at->parentItem())
        if (at->inherits("QQuickPopupItem"))
            return true;
    return false;
}

QObject* openSheet(QQuickItem* context, const QString& file, const QVariantMap& properties,
                   std::function<void(const QVariant& result)> onClosed)
{
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    QQuickWindow* window = context ? context->window() : nullptr;
    if (!engine || !window)
        return nullptr;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Velto/") + file));
    // A file that does not compile is told here; creating from it would not be.
    if (!component.isReady()) {
        qWarning().noquote() << "[SHEET]" << file << component.errorString();
        return nullptr;
    }
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(static_cast<QObject*>(window->contentItem())));
    // In the engine's own context: the asking item's context goes with it.
    QObject* sheet = component.createWithInitialProperties(initial, engine->rootContext());
    if (!sheet) {
        qWarning().noquote() << "[SHEET]" << file << component.errorString();
        return nullptr;
    }
    sheet->setParent(window->contentItem());
    auto* relay = new ClosedRelay(sheet, std::move(onClosed));
    QObject::connect(sheet, SIGNAL(closed()), relay, SLOT(closed()));
    QMetaObject::invokeMethod(sheet, "open");
    return sheet;
}

}  // namespace velto

#include "SheetLauncher.moc"
