// The create and edit form of a list: the values it starts from (those of the list edited, or an
// empty name and the "list" icon), the 20 icon keys in the order offered, and the submit: a name
// of white space alone is refused with "Name is required" and sends nothing; an empty description
// is left out; a failure keeps the form open with the error's text.
#pragma once

#include "records/CustomList.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class ListFormController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The CustomList edited; unset to create one.
    Q_PROPERTY(QVariant list READ listValue WRITE setList NOTIFY listChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY listChanged)
    Q_PROPERTY(QString initialName READ initialName NOTIFY listChanged)
    Q_PROPERTY(QString initialDescription READ initialDescription NOTIFY listChanged)
    Q_PROPERTY(QString selectedIcon READ selectedIcon WRITE setSelectedIcon NOTIFY selectedIconChanged)
    Q_PROPERTY(QStringList iconKeys READ iconKeys CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY stateChanged)

public:
    explicit ListFormController(QObject* parent = nullptr) : QObject(parent) {}

    QVariant listValue() const;
    void setList(const QVariant& list);
    bool editing() const { return m_list.has_value(); }
    QString initialName() const { return m_list ? m_list->name() : QString(); }
    QString initialDescription() const { return m_list ? m_list->description() : QString(); }
    const QString& selectedIcon() const { return m_selectedIcon; }
    void setSelectedIcon(const QString& key);
    static QStringList iconKeys();
    // The glyph of an icon key (the list glyph for any other key).
    Q_INVOKABLE static QString glyphOf(const QString& key) { return customListIconName(key); }
    bool saving() const { return m_saving; }
    const QString& errorText() const { return m_errorText; }
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    Q_INVOKABLE void submit(const QString& name, const QString& description);

    void classBegin() override {}
    void componentComplete() override { m_container = Container::of(this); }

signals:
    void listChanged();
    void selectedIconChanged();
    void stateChanged();
    void saved();

private:
    QCoro::Task<> send(QString name, std::optional<QString> description, QString icon);
    void setState(bool saving, QString error);

    QPointer<Container> m_container;
    std::optional<CustomList> m_list;
    QString m_selectedIcon = QStringLiteral("list");
    bool m_saving = false;
    QString m_errorText;
    QString m_languageCode = QStringLiteral("en");
};

}  // namespace velto
