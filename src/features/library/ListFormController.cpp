/*
 * Backs a form that creates or edits a custom list. Setting the list fixes the mode and the
 * starting icon; submit() checks the input and hands it to send(), which picks update or create by
 * whether a list is set. The saving flag and the error text change together through setState(),
 * and saved() is emitted only after a request that succeeded.
 */
#include "features/library/ListFormController.h"

#include "base/Errors.h"
#include "features/library/CustomListsProvider.h"
#include "l10n/Localization.h"

#include <QDebug>

namespace velto {

QVariant ListFormController::listValue() const
{
    return m_list ? QVariant::fromValue(*m_list) : QVariant();
}

void ListFormController::setList(const QVariant& list)
{
    // A null value, or one that does not convert to a CustomList, puts the form in create mode.
    m_list = list.canConvert<CustomList>() && !list.isNull() ? std::optional(list.value<CustomList>()) : std::nullopt;
    emit listChanged();
    // The icon follows the list: choosing another list, or none, drops an icon picked before.
    setSelectedIcon(m_list ? m_list->icon() : QStringLiteral("list"));
}

void ListFormController::setSelectedIcon(const QString& key)
{
    if (key == m_selectedIcon)
        return;
    m_selectedIcon = key;
    emit selectedIconChanged();
}

QStringList ListFormController::iconKeys()
{
    return {QStringLiteral("list"),     QStringLiteral("favorite"), QStringLiteral("bookmark"), QStringLiteral("star"),
            QStringLiteral("movie"),    QStringLiteral("tv"),       QStringLiteral("music"),    QStringLiteral("sports"),
            QStringLiteral("kids"),     QStringLiteral("news"),     QStringLiteral("science"),  QStringLiteral("history"),
            QStringLiteral("comedy"),   QStringLiteral("horror"),   QStringLiteral("action"),   QStringLiteral("drama"),
            QStringLiteral("documentary"), QStringLiteral("animation"), QStringLiteral("download"), QStringLiteral("watch_later")};
}

void ListFormController::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    // Shares the signal of the saving state. An error text already shown stays in the language it
    // was made in.
    emit stateChanged();
}

void ListFormController::setState(bool saving, QString error)
{
    m_saving = saving;
    m_errorText = std::move(error);
    emit stateChanged();
}

void ListFormController::submit(const QString& name, const QString& description)
{
    // A second submit during a save is ignored, which keeps a double press from creating two
    // lists.
    if (m_saving || !m_container)
        return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        const AppLocalizations t = localizationsFor(m_languageCode);
        setState(false, t.listsNameRequired());
        return;
    }
    const QString about = description.trimmed();
    // Set before the request starts, so the guard above holds from the first moment; it also
    // clears an earlier error.
    setState(true, QString());
    send(trimmed, about.isEmpty() ? std::nullopt : std::optional(about), m_selectedIcon);
}

QCoro::Task<> ListFormController::send(QString name, std::optional<QString> description, QString icon)
{
    // The form may be closed while the request runs; after the wait its members are used only if
    // this pointer still holds.
    QPointer<ListFormController> self(this);
    CustomListActions& actions = m_container->notifier(customListActionsProvider);
    QString failure;
    try {
        if (m_list)
            co_await actions.update(m_list->id(), name, description, icon);
        else
            co_await actions.create(name, description, icon);
    } catch (const std::exception&) {
        // The exception becomes text here because submit() does not wait for this task and so
        // could not catch it.
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        qDebug().noquote() << "[LISTS] saving a list failed:" << failure;
        setState(false, failure);
        co_return;
    }
    // Saving ends before saved() is emitted, so a handler finds the form idle and without an
    // error.
    setState(false, QString());
    emit saved();
}

}  // namespace velto
