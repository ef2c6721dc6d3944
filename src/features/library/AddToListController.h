// The lists of a title, for the detail page's add-to-list sheet and the quick actions' lists
// panel: the profile's lists, each ticked when it holds the title, a
// tick or untick that adds the title to a list or takes it out at once, and the creation of a new
// list that holds the title. Everything shown comes from the lists and the lists that hold the
// title, which every change reloads. A list whose change runs is busy, and further presses on it
// are ignored until that change ends. A creation is refused while one is running, so that a second
// press of Create (or a second submit of the name) cannot make a second list.
#pragma once

#include "records/CustomList.h"
#include "state/Container.h"
#include "ui/models/RecordListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velto {

class AddToListController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY inputsChanged)

    Q_PROPERTY(Status status READ status NOTIFY changed)
    // The lists' load failure, shown in place of the rows.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Rows of "record": {id, name, itemCount, ticked, busy}, in the order of the lists.
    Q_PROPERTY(QAbstractItemModel* lists READ lists CONSTANT)
    Q_PROPERTY(int listCount READ listCount NOTIFY changed)
    // How many lists hold the title.
    Q_PROPERTY(int tickedCount READ tickedCount NOTIFY changed)
    // A list is being created: the dialog's Create waits for it.
    Q_PROPERTY(bool creating READ creating NOTIFY changed)

public:
    enum Status { Loading, Error, Ready };
    Q_ENUM(Status)

    explicit AddToListController(QObject* parent = nullptr);

    const QString& channelId() const { return m_channelId; }
    void setChannelId(const QString& id);
    Status status() const { return m_status; }
    const QString& errorText() const { return m_errorText; }
    QAbstractItemModel* lists() { return &m_lists; }
    int listCount() const { return m_lists.rowCount(); }
    int tickedCount() const { return m_tickedCount; }
    bool creating() const { return m_creating; }

    // Adds the title to the list of that row (ticked) or takes it out; a failure comes back as
    // changeFailed. Ignored while that list's change runs.
    Q_INVOKABLE void setTicked(int row, bool ticked);
    // Creates a list of that name (white space around it removed) holding the title. Returns
    // false, and does nothing, for an empty name or while a creation runs; the end comes back as
    // created or createFailed.
    Q_INVOKABLE bool createList(const QString& name);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();
    void changeFailed(const QString& error);
    void created();
    // With `listMade` the list exists without the title, and `error` is the whole text to show:
    // the dialog closes, since another Create would make a second list.
    void createFailed(const QString& error, bool listMade);

private:
    void subscribe();
    void update();
    QCoro::Task<> change(QString listId, bool ticked);
    QCoro::Task<> create(QString name);

    QString m_channelId;
    bool m_complete = false;
    QPointer<Container> m_container;
    Subscription m_listsSubscription;
    Subscription m_membershipSubscription;
    Subscription m_actionsSubscription;

    Status m_status = Loading;
    QString m_errorText;
    RecordListModel<QVariantMap> m_lists;
    int m_tickedCount = 0;
    QSet<QString> m_running;
    bool m_creating = false;
};

}  // namespace velto
