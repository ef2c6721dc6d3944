/*
 * Keeps the form's raw texts and switches in one Inputs value and turns them into source data or
 * the first problem found. A setter that changes an input emits that property's own signal and
 * then has notifyChanged() run the whole check again, store the result and report it. The texts
 * stay as typed, since trimming happens only on the check's own copies.
 */
#include "features/sources/SourceFormController.h"

#include "l10n/Localization.h"
#include "net/xtream/XtreamUrls.h"

#include <QRegularExpression>
#include <QTimer>

namespace velto {

SourceFormController::Check SourceFormController::check(const Inputs& inputs)
{
    const QString name = inputs.name.trimmed();
    if (name.isEmpty())
        return {std::nullopt, Problem::NameRequired};

    QString url;
    // These stay none in M3U mode, even when the hidden Xtream inputs still hold texts.
    std::optional<QString> host;
    std::optional<QString> username;
    std::optional<QString> password;
    if (inputs.xtream) {
        host = inputs.host.trimmed();
        username = inputs.username.trimmed();
        password = inputs.password.trimmed();
        if (host->isEmpty() || username->isEmpty() || password->isEmpty())
            return {std::nullopt, Problem::FieldsRequired};
        url = XtreamUrls(*host, *username, *password).playlist();
    } else {
        url = inputs.m3uUrl.trimmed();
        if (url.isEmpty())
            return {std::nullopt, Problem::UrlRequired};
    }

    // Stays none while the switch is off, so a bad text left in the hidden interval cannot block
    // the form.
    std::optional<int> interval;
    if (inputs.autoSync) {
        const QString text = inputs.interval.trimmed();
        if (text.isEmpty()) {
            interval = kDefaultInterval;
        } else {
            // A whole number too long for an int is still a whole number, out of range.
            static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
            if (!wholeNumber.match(text).hasMatch())
                return {std::nullopt, Problem::IntervalNotWhole};
            bool ok = false;
            const int days = text.toInt(&ok, 10);
            // toInt() clears ok on overflow, so "99999999999" is out of range just like "0", "-3"
            // and "366"; "+30" passes as 30. "1.5" has already failed the pattern.
            if (!ok || days < 1 || days > kMaxInterval)
                return {std::nullopt, Problem::IntervalOutOfRange};
            interval = days;
        }
    }
    return {SourceFormData(name, url, host, username, password, interval), Problem::None};
}

QString SourceFormController::problemText(Problem problem, const AppLocalizations& t)
{
    // Without a default case, compilers that check enum switches can point out a new Problem that
    // has no message.
    switch (problem) {
    case Problem::None:
        break;
    case Problem::NameRequired:
        return t.sourceFormNameRequired();
    case Problem::FieldsRequired:
        return t.sourceFormFieldsRequired();
    case Problem::UrlRequired:
        return t.sourceFormUrlRequired();
    case Problem::IntervalNotWhole:
        return t.sourceFormIntervalNotWhole();
    case Problem::IntervalOutOfRange:
        return t.sourceFormIntervalOutOfRange();
    }
    return {};
}

SourceFormController::SourceFormController(QObject* parent) : QObject(parent)
{
    // Written straight into the inputs, so the default name raises no signal and runs no check.
    m_inputs.name = contextlessLocalizations().sourceFormDefaultName();
}

void SourceFormController::componentComplete()
{
    // With `this` as the context, the pending call is dropped if the form is destroyed first.
    QTimer::singleShot(0, this, &SourceFormController::notifyChanged);
}

void SourceFormController::setXtream(bool xtream)
{
    if (m_inputs.xtream != xtream) {
        m_inputs.xtream = xtream;
        emit xtreamChanged();
    }
    // Reports even when the mode stayed the same, unlike setText().
    notifyChanged();
}

void SourceFormController::setAutoSync(bool on)
{
    if (m_inputs.autoSync != on) {
        m_inputs.autoSync = on;
        emit autoSyncChanged();
    }
    // The switch is already set here, so setInterval() reports with 7 days in place, and the call
    // below then reports the same inputs again.
    if (on && m_inputs.interval.trimmed().isEmpty())
        setInterval(QString::number(kDefaultInterval));
    notifyChanged();
}

void SourceFormController::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit passwordHiddenChanged();
}

// The shared path of the six text properties: `field` picks the member of Inputs and `changed` its
// signal. An equal text returns early, so a binding that writes the same value back causes no
// further signals.
void SourceFormController::setText(QString Inputs::*field, const QString& text, void (SourceFormController::*changed)())
{
    if (m_inputs.*field == text)
        return;
    m_inputs.*field = text;
    emit(this->*changed)();
    notifyChanged();
}

void SourceFormController::setName(const QString& text)
{
    setText(&Inputs::name, text, &SourceFormController::nameChanged);
}

void SourceFormController::setM3uUrl(const QString& text)
{
    setText(&Inputs::m3uUrl, text, &SourceFormController::m3uUrlChanged);
}

void SourceFormController::setHost(const QString& text)
{
    setText(&Inputs::host, text, &SourceFormController::hostChanged);
}

void SourceFormController::setUsername(const QString& text)
{
    setText(&Inputs::username, text, &SourceFormController::usernameChanged);
}

void SourceFormController::setPassword(const QString& text)
{
    setText(&Inputs::password, text, &SourceFormController::passwordChanged);
}

void SourceFormController::setInterval(const QString& text)
{
    setText(&Inputs::interval, text, &SourceFormController::intervalChanged);
}

void SourceFormController::notifyChanged()
{
    m_current = validate(m_inputs);
    emit reported(reportValue());
}

QVariant SourceFormController::reportValue() const
{
    // A null pointer reaches QML as null, whereas an invalid QVariant would arrive as undefined.
    return m_current ? QVariant::fromValue(*m_current) : QVariant::fromValue(nullptr);
}

}  // namespace velto
