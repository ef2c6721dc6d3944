#include "features/sources/SourceFormController.h"

#include "l10n/Localization.h"
#include "net/xtream/XtreamUrls.h"

#include <QTimer>

namespace velto {

std::optional<SourceFormData> SourceFormController::validate(const Inputs& inputs)
{
    const QString name = inputs.name.trimmed();
    if (name.isEmpty())
        return std::nullopt;

    QString url;
    std::optional<QString> host;
    std::optional<QString> username;
    std::optional<QString> password;
    if (inputs.xtream) {
        host = inputs.host.trimmed();
        username = inputs.username.trimmed();
        password = inputs.password.trimmed();
        if (host->isEmpty() || username->isEmpty() || password->isEmpty())
            return std::nullopt;
        url = XtreamUrls(*host, *username, *password).playlist();
    } else {
        url = inputs.m3uUrl.trimmed();
        if (url.isEmpty())
            return std::nullopt;
    }

    std::optional<int> interval;
    if (inputs.autoSync) {
        const QString text = inputs.interval.trimmed();
        if (text.isEmpty()) {
            interval = kDefaultInterval;
        } else {
            bool ok = false;
            const int days = text.toInt(&ok, 10);
            if (!ok || days < 1 || days > kMaxInterval)
                return std::nullopt;
            interval = days;
        }
    }
    return SourceFormData(name, url, host, username, password, interval);
}

SourceFormController::SourceFormController(QObject* parent) : QObject(parent)
{
    m_inputs.name = contextlessLocalizations().sourceFormDefaultName();
}

void SourceFormController::componentComplete()
{
    QTimer::singleShot(0, this, &SourceFormController::notifyChanged);
}

void SourceFormController::setXtream(bool xtream)
{
    if (m_inputs.xtream != xtream) {
        m_inputs.xtream = xtream;
        emit xtreamChanged();
    }
    notifyChanged();
}

void SourceFormController::setAutoSync(bool on)
{
    if (m_inputs.autoSync != on) {
        m_inputs.autoSync = on;
        emit autoSyncChanged();
    }
    if (on && m_inputs.interval.trimmed().isEmpty())
        setInterval(QString::number(kDefaultInterval));
    notifyChanged();
}

void SourceFormController::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit passwordHiddenChanged();
}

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
    return m_current ? QVariant::fromValue(*m_current) : QVariant::fromValue(nullptr);
}

}  // namespace velto
