// The settings' hidden-categories row: its subtitle follows the profile's hidden list, and it
// opens the picker sheet over the window of `view`. Whatever closes the picker, the hidden lists
// and the catalogue are read again, so that the home screen, the tabs and the guide leave the
// newly hidden categories out.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velto {

class HiddenCategoriesController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)

public:
    explicit HiddenCategoriesController(QObject* parent = nullptr) : QObject(parent) {}

    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view)
    {
        if (m_view != view) {
            m_view = view;
            emit viewChanged();
        }
    }
    QString subtitle() const;
    Q_INVOKABLE void openPicker();

    // What the picker's close invalidates, in this order.
    static void reloadAfterPicker(Container& container);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void viewChanged();
    void subtitleChanged();

private:
    QPointer<Container> m_container;
    QPointer<QQuickItem> m_view;
    Subscription m_hidden;
};

}  // namespace velto
