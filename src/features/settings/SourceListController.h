// The settings' source section: the profile's sources as rows (their counts and any running
// synchronisation of the registry included), and what each row's menu and swipe do: the
// information sheet, a synchronisation (in the app-wide registry, so it finishes when the page is
// gone), the edit sheet, enabling or disabling, and removal. After a change the response cache
// is emptied and the providers whose data it touched are read again. The sheets open over the
// window of `view`.
#pragma once

#include "features/settings/SourceListModel.h"
#include "features/sources/SourceActions.h"
#include "records/Source.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <map>

namespace velto {

class SourceListController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // "Failed to load: " and the failure, while the list failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)

public:
    enum State { Loading, Failed, Empty, Loaded };
    Q_ENUM(State)

    explicit SourceListController(QObject* parent = nullptr);

    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    State state() const;
    QString errorText() const;
    SourceListModel* model() { return &m_model; }

    Q_INVOKABLE void retry();
    // The add-source sheet.
    Q_INVOKABLE void addSource();
    // A menu action by its key ("info", "sync", "edit", "toggle") on the source of a row.
    Q_INVOKABLE void act(const QString& action, const QString& sourceId);
    // The menu's actions on the source of a row.
    Q_INVOKABLE void showInfo(const QString& sourceId);
    Q_INVOKABLE void sync(const QString& sourceId);
    Q_INVOKABLE void edit(const QString& sourceId);
    Q_INVOKABLE void toggle(const QString& sourceId);
    // Removal once confirmed, from the menu or by a swipe (whose failure puts the row back).
    Q_INVOKABLE void remove(const QString& sourceId);
    Q_INVOKABLE void removeSwiped(const QString& sourceId);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void viewChanged();
    void stateChanged();
    // A swiped row's removal failed: the row shows again.
    void swipeRemovalFailed(const QString& sourceId);

private:
    enum class Removal { Menu, Swipe };
    using Step = QCoro::Task<> (*)(SourceActions actions, Source source);

    void update();
    std::optional<Source> sourceOf(const QString& sourceId) const;
    QCoro::Task<> startSync(Source source);
    QCoro::Task<> openEditor(Source source);
    // One change of a source with the profile's actions, then the lists that `reload` names are
    // read again.
    QCoro::Task<> change(Source source, Step step, int reload, Removal removal);
    // An action failed: told only while the page is open.
    void failed(const std::exception_ptr& failure, Removal removal = Removal::Menu, const QString& sourceId = {});

    QPointer<Container> m_container;
    QPointer<QQuickItem> m_view;
    SourceListModel m_model;
    Subscription m_sources;
    Subscription m_registry;
    std::map<QString, Subscription> m_stats;
};

}  // namespace velto
