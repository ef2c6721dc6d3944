// The create and edit dialogs' logic over the shared profile form. Creating also picks the
// source the new profile starts with: an existing source of the account ("source_id"), or a new
// one from the source form ("source"); when the account's sources are known as the dialog opens
// and there is exactly one, the dialog starts on it (a list that arrives later changes nothing). Editing starts from the profile (its
// PIN is never known: a PIN profile must be given four digits again, or its PIN switched off).
// The dialog is told of a success, and of the account's limit of 6 profiles, upon which it
// closes; every other failure leaves it open as typed. Leaving the dialog cancels the request.
#pragma once

#include "features/profiles/ProfileFormController.h"
#include "net/CancelToken.h"
#include "records/Profile.h"
#include "records/SourceFormData.h"
#include "state/Container.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class ProfileDialogController : public ProfileFormController, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The Profile being edited; unset for a creation.
    Q_PROPERTY(QVariant profile READ profileValue WRITE setProfile NOTIFY profileChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY profileChanged)
    Q_PROPERTY(bool existingSource READ existingSource WRITE setExistingSource NOTIFY sourceChanged)
    Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY sourceChanged)
    // The account's sources for the existing-source picker: {id, name} in the list's order.
    Q_PROPERTY(SourcesState sourcesState READ sourcesState NOTIFY sourcesChanged)
    Q_PROPERTY(QString sourcesError READ sourcesError NOTIFY sourcesChanged)
    Q_PROPERTY(QVariantList sources READ sources NOTIFY sourcesChanged)

public:
    static constexpr int kDialogKidsAge = 8;
    enum SourcesState { SourcesLoading, SourcesFailed, SourcesLoaded };
    Q_ENUM(SourcesState)

    explicit ProfileDialogController(QObject* parent = nullptr);
    ~ProfileDialogController() override
    {
        if (m_request)
            m_request->cancel();
    }

    QVariant profileValue() const;
    void setProfile(const QVariant& profile);
    bool editing() const { return m_profile.has_value(); }
    bool existingSource() const { return m_existingSource; }
    // Either way the chosen source and the form data are forgotten.
    void setExistingSource(bool existing);
    QString sourceId() const { return m_sourceId.value_or(QString()); }
    void setSourceId(const QString& id);
    // What the source form reported: a SourceFormData, or null while it is incomplete.
    Q_INVOKABLE void setSourceForm(const QVariant& data);
    SourcesState sourcesState() const;
    QString sourcesError() const;
    QVariantList sources() const;

    // The body as it would be sent now, the source key included (tests read it).
    OrderedJsonObject requestBody() const;
    Q_INVOKABLE void submit();
    // The dialog left: the request under way is cancelled and its answer ignored.
    Q_INVOKABLE void cancel();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void profileChanged();
    void sourceChanged();
    void sourcesChanged();
    // Saved: the created profile's id when the reply names it (empty otherwise, and for an edit).
    void saved(const QString& profileId);
    // The account already holds 6 profiles: the dialog closes without a result.
    void limitReached();

private:
    QCoro::Task<> send(OrderedJsonObject body);
    void preselectSource();

    QPointer<Container> m_container;
    Subscription m_sources;
    std::shared_ptr<CancelToken> m_request;
    std::optional<Profile> m_profile;
    bool m_existingSource = false;
    // Until the dialog's first frame, or the user's own choice.
    bool m_mayPreselect = true;
    std::optional<QString> m_sourceId;
    std::optional<SourceFormData> m_sourceForm;
};

}  // namespace velto
