// The page of all the profile's lists ("/lists"): the lists as customListsProvider loads them, the
// opening of a list's page (its name as the title), a reload, and the deletion of a list (a failure
// is told as a snack bar "Failed to delete: " and the error).
#pragma once

#include "features/library/LibraryPage.h"
#include "records/CustomList.h"

#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto {

class CustomListsController : public LibraryPage {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "empty" or "data".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // The CustomList values in the profile's order.
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)

public:
    using LibraryPage::LibraryPage;

    QString status() const;
    QVariantList lists() const;

    Q_INVOKABLE void open(const QString& listId);
    // Pull-to-refresh and the retry: the lists load again.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void deleteList(const QString& listId);

signals:
    void changed();

protected:
    void start() override;

private:
    QCoro::Task<> sendDelete(QString listId);

    Subscription m_lists;
};

}  // namespace velto
