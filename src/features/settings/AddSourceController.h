// The add-source sheet's logic: a new Xtream account or M3U playlist for the profile in use
// (the form's checks with their messages, then the creation, then the source's first
// synchronisation in the background), or a source that another profile of the account already
// holds, linked to this one. Once the backend has the source, its first synchronisation starts
// and the lists are read again even when the sheet was closed meanwhile.
#pragma once

#include "features/settings/SourceListModel.h"
#include "features/settings/SourceSheetController.h"

#include <QAbstractItemModel>
#include <QtQml/qqmlregistration.h>

namespace velto {

class AddSourceController : public SourceSheetController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    // The existing sources of the account that this profile does not hold yet.
    Q_PROPERTY(CandidatesState candidatesState READ candidatesState NOTIFY candidatesChanged)
    Q_PROPERTY(QString candidatesError READ candidatesError NOTIFY candidatesChanged)
    Q_PROPERTY(QAbstractItemModel* candidates READ candidates CONSTANT)
    Q_PROPERTY(int candidateCount READ candidateCount NOTIFY candidatesChanged)

public:
    enum Mode { Xtream, M3u, Existing };
    Q_ENUM(Mode)
    enum CandidatesState { CandidatesLoading, CandidatesFailed, CandidatesLoaded };
    Q_ENUM(CandidatesState)

    explicit AddSourceController(QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    // Clears the error box; the typed texts stay.
    void setMode(Mode mode);
    CandidatesState candidatesState() const;
    QString candidatesError() const;
    QAbstractItemModel* candidates() { return &m_candidates; }
    int candidateCount() const { return m_candidates.rowCount(); }

    // Checks the form and creates the source (Xtream and M3U modes).
    Q_INVOKABLE void submit();
    // Links one of the candidates to the profile.
    Q_INVOKABLE void link(const QString& sourceId);

    void componentComplete() override;

signals:
    void modeChanged();
    void candidatesChanged();

private:
    QCoro::Task<> create(SourceFormData data);
    QCoro::Task<> linkSource(Source source);
    void updateCandidates();

    Mode m_mode = Xtream;
    SourceListModel m_candidates;
    Subscription m_userSources;
    Subscription m_profileSources;
};

}  // namespace velto
