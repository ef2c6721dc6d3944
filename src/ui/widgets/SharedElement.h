// Shared elements: an item tagged on one page ("channel-" and a title's id on a poster) and the
// item of the same tag on the page opened from it (the detail page's backdrop) make one picture
// that flies from the first into the second. The item that departs is marked
// (`SharedElements.depart(item)`, as its card is activated); when an item of its tag appears
// within a second, `arrived` tells the window's flight (`SharedElementFlight.qml`) both.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto {

class SharedElementAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString tag READ tag WRITE setTag NOTIFY tagChanged)

public:
    explicit SharedElementAttached(QObject* parent);

    QString tag() const { return m_tag; }
    void setTag(const QString& tag);

signals:
    void tagChanged();

private:
    QString m_tag;
};

class SharedElement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SharedElement is an attached property")
    QML_ATTACHED(velto::SharedElementAttached)

public:
    static SharedElementAttached* qmlAttachedProperties(QObject* object);
    // The tag of an item, empty without one.
    static QString tagOf(const QObject* item);
};

class SharedElements : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // How long a departed item waits for its counterpart.
    static constexpr int kWaitMs = 1000;

    static SharedElements& key();
    static SharedElements* create(QQmlEngine*, QJSEngine*);

    // The item leaves with its tag (nothing without one); a later departure replaces it.
    Q_INVOKABLE void depart(QQuickItem* source);
    // Called as an item takes a tag: the counterpart of a departed item lands.
    void tagged(QQuickItem* item, const QString& tag);

signals:
    void arrived(QQuickItem* source, QQuickItem* target, const QString& tag);

private:
    // One for the process: QML gets it through `create`.
    SharedElements() = default;

    QPointer<QQuickItem> m_source;
    QString m_tag;
    QDateTime m_departedAt;
};

}  // namespace velto
