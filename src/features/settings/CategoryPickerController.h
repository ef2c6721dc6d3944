// The hidden-categories picker: every category of the profile by kind (movies with the playlist
// groups, series, live channels), under one tab per active source when there are several, with
// each category's switch and each kind's Show all / Hide all. A switch shows its new value at
// once and goes back to the hidden set's on a failure; a kind's batch operation clears those
// values, so that every switch follows the set the operation reloads.
#pragma once

#include "state/Container.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace velto {

class CategoryPickerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY structureChanged)
    // "Failed to load: " and the failure, while the categories failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY structureChanged)
    // Loaded without a single category.
    Q_PROPERTY(bool empty READ empty NOTIFY structureChanged)
    // [{id, name}] of the active sources when there are more than one; empty otherwise.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY structureChanged)
    // Bumped whenever the categories or the sources change (sections() then differs) ...
    Q_PROPERTY(int structure READ structure NOTIFY structureChanged)
    // ... and whenever a switch, a counter or a busy mark may show differently.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum State { Loading, Failed, Loaded };
    Q_ENUM(State)

    explicit CategoryPickerController(QObject* parent = nullptr) : QObject(parent) {}

    State state() const;
    QString errorText() const;
    bool empty() const;
    QVariantList tabs() const;
    int structure() const { return m_structure; }
    int revision() const { return m_revision; }

    // The kinds of the categories of one source (every source for an empty id), in the order
    // movies, series, live, each only when it has categories: [{title, icon, type, ids,
    // categories: [{id, name}]}], the categories in the reply's order.
    Q_INVOKABLE QVariantList sections(const QString& sourceId) const;
    // How many of these ids the hidden set holds.
    Q_INVOKABLE int hiddenCount(const QStringList& ids) const;
    Q_INVOKABLE bool isHidden(const QString& categoryId) const;
    Q_INVOKABLE bool isBusy(const QString& categoryId) const { return m_busy.contains(categoryId); }
    Q_INVOKABLE bool isHeaderBusy(const QString& type, const QString& sourceId) const;
    Q_INVOKABLE void toggle(const QString& categoryId, bool hide);
    // Shows all when every one is hidden, else hides all, from the counts at the press.
    Q_INVOKABLE void toggleAll(const QString& type, const QString& sourceId, int hidden, int total);
    Q_INVOKABLE void retry();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void structureChanged();
    void revisionChanged();

private:
    QCoro::Task<> runToggle(QString categoryId, bool hide);
    QCoro::Task<> runToggleAll(QString type, QString sourceId, bool hide);
    QSet<QString> hiddenIds() const;
    void changed();
    void failed(const std::exception_ptr& failure);

    QPointer<Container> m_container;
    Subscription m_categories;
    Subscription m_hidden;
    Subscription m_sources;
    int m_structure = 0;
    int m_revision = 0;
    bool m_revisionQueued = false;
    QHash<QString, bool> m_optimistic;
    QSet<QString> m_busy;
    QSet<QString> m_busyHeaders;
};

}  // namespace velto
