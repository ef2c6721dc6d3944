// The home-section order sheet's logic over homeSectionsProvider: the sections in their order
// with their labels, the drag's move, the moves up and down, and Reset to the default order.
// The notifier stores each change as it is made; the sheet holds nothing of its own.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velto {

class HomeSectionReorderController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // "loading", "error" or "data".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // {key (the section's name), label}, in the order shown.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY changed)

public:
    explicit HomeSectionReorderController(QObject* parent = nullptr) : QObject(parent) {}

    QString status() const;
    QString errorText() const;
    QVariantList sections() const;
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    // A drag's drop: `to` counts the places before the row is taken out.
    Q_INVOKABLE void reorder(int from, int to);
    Q_INVOKABLE void moveUp(int index);
    Q_INVOKABLE void moveDown(int index);
    Q_INVOKABLE void reset();
    Q_INVOKABLE void retry();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    QPointer<Container> m_container;
    Subscription m_sections;
    QString m_languageCode = QStringLiteral("en");
};

}  // namespace velto
