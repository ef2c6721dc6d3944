// The logic of the source form (SourceFormWidget.qml): its mode (Xtream or M3U), the
// automatic-synchronisation switch, the hidden password, and the six texts. After every change,
// and once after the form is first shown, it checks the texts and reports either a complete
// SourceFormData or nothing. Hidden inputs keep their texts and count again when shown. The
// settings' source sheets build on it and show the first problem of the check as a message.
#pragma once

#include "l10n/Localization.h"
#include "records/SourceFormData.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class SourceFormController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool xtream READ xtream WRITE setXtream NOTIFY xtreamChanged)
    Q_PROPERTY(bool autoSync READ autoSync WRITE setAutoSync NOTIFY autoSyncChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString m3uUrl READ m3uUrl WRITE setM3uUrl NOTIFY m3uUrlChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString interval READ interval WRITE setInterval NOTIFY intervalChanged)
    // The last report: a SourceFormData, or null.
    Q_PROPERTY(QVariant report READ reportValue NOTIFY reported)

public:
    static constexpr int kDefaultInterval = 7;
    static constexpr int kMaxInterval = 365;

    // Everything the check reads.
    struct Inputs {
        bool xtream = true;
        bool autoSync = false;
        QString name;
        QString m3uUrl;
        QString host;
        QString username;
        QString password;
        QString interval;
    };
    // What keeps the inputs from making a source, in the order they are checked.
    enum class Problem { None, NameRequired, FieldsRequired, UrlRequired, IntervalNotWhole, IntervalOutOfRange };
    struct Check {
        std::optional<SourceFormData> data;
        Problem problem = Problem::None;
    };
    // Every text trimmed; the first problem: an empty name, one of the three Xtream values (or
    // the playlist address) empty, an interval switched on that is not a whole number, or not
    // one from 1 to 365 days (empty counts as 7). The Xtream address is the provider's playlist
    // address, its user name and password encoded.
    static Check check(const Inputs& inputs);
    // The data of check(), or none when it found a problem.
    static std::optional<SourceFormData> validate(const Inputs& inputs) { return check(inputs).data; }
    // The message of a problem (empty for None).
    static QString problemText(Problem problem, const AppLocalizations& t);

    explicit SourceFormController(QObject* parent = nullptr);

    bool xtream() const { return m_inputs.xtream; }
    void setXtream(bool xtream);
    bool autoSync() const { return m_inputs.autoSync; }
    // Turning it on with an empty interval fills in 7.
    void setAutoSync(bool on);
    bool passwordHidden() const { return m_passwordHidden; }
    Q_INVOKABLE void togglePasswordHidden();

    QString name() const { return m_inputs.name; }
    void setName(const QString& text);
    QString m3uUrl() const { return m_inputs.m3uUrl; }
    void setM3uUrl(const QString& text);
    QString host() const { return m_inputs.host; }
    void setHost(const QString& text);
    QString username() const { return m_inputs.username; }
    void setUsername(const QString& text);
    QString password() const { return m_inputs.password; }
    void setPassword(const QString& text);
    QString interval() const { return m_inputs.interval; }
    void setInterval(const QString& text);

    const std::optional<SourceFormData>& current() const { return m_current; }
    const Inputs& inputs() const { return m_inputs; }

    void classBegin() override {}
    // Reports once, on the next turn of the event loop (the form has been shown by then).
    void componentComplete() override;

signals:
    void xtreamChanged();
    void autoSyncChanged();
    void passwordHiddenChanged();
    void nameChanged();
    void m3uUrlChanged();
    void hostChanged();
    void usernameChanged();
    void passwordChanged();
    void intervalChanged();
    // After every check: the data, or null.
    void reported(const QVariant& data);

private:
    void notifyChanged();
    void setText(QString Inputs::*field, const QString& text, void (SourceFormController::*changed)());
    QVariant reportValue() const;

    Inputs m_inputs;
    bool m_passwordHidden = true;
    std::optional<SourceFormData> m_current;
};

}  // namespace velto
