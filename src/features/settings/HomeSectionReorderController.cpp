/*
 * Presents the home sections straight from homeSectionsProvider and hands each move to that
 * provider's notifier. No order is kept here: a new one arrives through the subscription, whose
 * changed() makes the bindings read again.
 */
#include "features/settings/HomeSectionReorderController.h"

#include "features/home/HomeSections.h"
#include "l10n/Localization.h"

#include <QDebug>
#include <QVariantMap>

namespace velto {

namespace {

// Nobody awaits a change: a save that failed ends here, the order shown staying.
QCoro::Task<> quietly(QCoro::Task<> change)
{
    // The callers drop the returned task, so an exception leaving this coroutine would reach
    // nobody. The change is taken by value, which keeps its task alive until it has ended.
    try {
        co_await std::move(change);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[SETTINGS] the home order was not stored:" << e.what();
    }
}

}  // namespace

void HomeSectionReorderController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_sections = m_container->listen(homeSectionsProvider, [this] { emit changed(); });
    emit changed();
}

QString HomeSectionReorderController::status() const
{
    if (!m_container)
        return QStringLiteral("loading");
    return viewStatusOf(m_container->read(homeSectionsProvider));
}

QString HomeSectionReorderController::errorText() const
{
    return m_container ? m_container->read(homeSectionsProvider).errorMessage() : QString();
}

QVariantList HomeSectionReorderController::sections() const
{
    QVariantList out;
    if (!m_container)
        return out;
    // The const reference also keeps a temporary result alive, so the loop below can walk its
    // value.
    const auto& sections = m_container->read(homeSectionsProvider);
    if (!sections.hasValue())
        return out;
    const AppLocalizations t = localizationsFor(m_languageCode);
    for (const HomeSection section : sections.value())
        out.append(QVariantMap{{QStringLiteral("key"), homeSectionName(section)}, {QStringLiteral("label"), localizedLabel(section, t)}});
    return out;
}

// The labels in sections() are made in this language, so a new code has to emit changed() although
// the order is the same.
void HomeSectionReorderController::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    emit changed();
}

// Both places go to the notifier unadjusted: with A, B and C, dropping A between B and C arrives
// as 0 and 2.
void HomeSectionReorderController::reorder(int from, int to)
{
    if (m_container)
        quietly(m_container->notifier(homeSectionsProvider).reorder(from, to));
}

void HomeSectionReorderController::moveUp(int index)
{
    if (m_container)
        quietly(m_container->notifier(homeSectionsProvider).moveUp(index));
}

void HomeSectionReorderController::moveDown(int index)
{
    if (m_container)
        quietly(m_container->notifier(homeSectionsProvider).moveDown(index));
}

void HomeSectionReorderController::reset()
{
    if (m_container)
        quietly(m_container->notifier(homeSectionsProvider).reset());
}

void HomeSectionReorderController::retry()
{
    if (m_container)
        m_container->invalidate(homeSectionsProvider);
}

}  // namespace velto
