/*
 * Feeds the source information sheet from two providers, one for the content counts and one for
 * the Xtream account. setSource() and componentComplete() can come in either order: both call
 * subscribe(), which does its work only once the source and the container are there. The listeners
 * merely emit signals, and the getters then read the providers afresh, so no result is stored
 * here.
 */
#include "features/settings/SourceInfoController.h"

#include "base/Clock.h"
#include "features/settings/SourceTexts.h"
#include "features/sources/SourceProviders.h"

namespace velto {

SourceInfoController::SourceInfoController(QObject* parent) : QObject(parent) {}

QVariant SourceInfoController::sourceValue() const
{
    return m_source ? QVariant::fromValue(*m_source) : QVariant();
}

void SourceInfoController::setSource(const QVariant& source)
{
    // A value of another type is dropped without a signal, and the source set before stays.
    if (source.metaType() != QMetaType::fromType<Source>())
        return;
    m_source = source.value<Source>();
    emit sourceChanged();
    subscribe();
}

void SourceInfoController::componentComplete()
{
    m_container = Container::of(this);
    subscribe();
}

void SourceInfoController::subscribe()
{
    if (!m_container || !m_source)
        return;
    const QString id = m_source->id();
    m_stats = m_container->listen(sourceStatsProvider(id), [this] { emit statsChanged(); });
    if (m_source->isXtream()) {
        // A lookup that failed before is tried again for this sheet.
        if (m_container->read(xtreamAccountInfoProvider(id)).hasError())
            m_container->invalidate(xtreamAccountInfoProvider(id));
        m_account = m_container->listen(xtreamAccountInfoProvider(id), [this] { emit accountChanged(); });
    } else {
        // Takes the place of the account subscription an Xtream source shown earlier may have
        // left.
        m_account = Subscription();
    }
    // The getters also depend on the source and the container, so both signals go out even when
    // neither provider has changed.
    emit statsChanged();
    emit accountChanged();
}

QString SourceInfoController::channels() const
{
    if (!m_container || !m_source)
        return {};
    const AsyncValue<SourceStats> stats = m_container->read(sourceStatsProvider(m_source->id()));
    // An error wins over a value: counts held beside a failure are not shown.
    if (stats.hasError() || !stats.hasValue())
        return {};
    return source_texts::channelsValue(stats.value());
}

SourceInfoController::AccountState SourceInfoController::accountState() const
{
    if (!m_container || !isXtream())
        return AccountLoading;
    const AsyncValue<XtreamAccountInfo> info = m_container->read(xtreamAccountInfoProvider(m_source->id()));
    if (info.hasError())
        return AccountFailed;
    // A value that is being read again counts as loading, so the rows disappear until the new
    // answer is in.
    return info.hasValue() && !info.isLoading() ? AccountLoaded : AccountLoading;
}

QVariantList SourceInfoController::accountRows() const
{
    QVariantList out;
    // AccountLoaded implies a container, an Xtream source and a value, so the reads below need no
    // checks of their own.
    if (accountState() != AccountLoaded)
        return out;
    const XtreamAccountInfo info = m_container->read(xtreamAccountInfoProvider(m_source->id())).value();
    const AppLocalizations t = pageLocalizations();
    for (const source_texts::InfoRow& row : source_texts::accountRows(info, clock::now(), t))
        out.append(source_texts::toVariantMap(row));
    return out;
}

}  // namespace velto
