// The synchronisations of single sources that the user started (a source's "Sync" in the
// settings, the first synchronisation of a source just added), kept on the application's
// container so that each one finishes its work after the view that started it is gone: the
// response cache emptied, the sources, the catalogue and the feeds read again. One runs per
// source at a time; the automatic synchronisation leaves a source alone while it runs here.
//
// Its state: the running synchronisations by source id, each with the text of its current step
// (empty while the step has no label). What it tells the user goes through the app-wide snack
// bars: for a requested synchronisation the notice once the upload is on the server, the summary
// and the failure; for a first synchronisation only the failure.
#pragma once

#include "features/sources/SourceActions.h"
#include "records/Source.h"
#include "state/Container.h"

#include <QMap>
#include <QString>
#include <map>
#include <memory>

#include <qcoro/qcorotask.h>

namespace velto {

using SourceSyncStates = QMap<QString, QString>;

class SourceSyncRegistry : public Notifier<SourceSyncStates> {
    Q_OBJECT
public:
    enum class Kind {
        Requested,  // from a source's menu: every step, the notice, the summary and the failure
        First,      // a new source's first synchronisation: only a failure is told
    };
    // How long the notice that the server has the upload stays.
    static constexpr int kServerNoticeMs = 5000;

    SourceSyncRegistry() = default;
    // The running synchronisations stop: their account or their container is gone.
    ~SourceSyncRegistry() override;
    SourceSyncStates build() override { return {}; }

    bool isSyncing(const QString& sourceId) const { return state().contains(sourceId); }
    // The text of the running step; empty when none runs or the step has no label.
    QString status(const QString& sourceId) const { return state().value(sourceId); }

    // Starts the synchronisation of the source with these actions, unless one runs for it
    // already (false then).
    bool start(const SourceActions& actions, const Source& source, Kind kind);
    // A synchronisation of the source run elsewhere (onboarding's first, through the account)
    // counts as running here until released, so that the automatic one leaves the source alone
    // rather than sending the whole catalogue a second time.
    void hold(const QString& sourceId);
    void release(const QString& sourceId) { finish(sourceId); }

private:
    QCoro::Task<> run(SourceActions actions, Source source, Kind kind, std::shared_ptr<CancelToken> token);
    void setStatus(const QString& sourceId, const QString& text);
    void finish(const QString& sourceId);

    std::map<QString, std::shared_ptr<CancelToken>> m_tokens;
};

// Tagged Account: sign-out ends the account's synchronisations.
extern const NotifierProvider<SourceSyncRegistry> sourceSyncRegistryProvider;

}  // namespace velto
