/*
 * Copies a source into the sheet's form and sends the checked form back as one update. setSource()
 * has to come first, since submit() does nothing without a source, without a container or while a
 * request is loading. After the update an open sheet emits finished(), while for a closed one the
 * coroutine refreshes the source list itself.
 */
#include "features/settings/EditSourceController.h"

#include "features/sources/SourceProviders.h"
#include "net/CacheService.h"

#include <QDebug>

namespace velto {

EditSourceController::EditSourceController(QObject* parent) : SourceSheetController(parent) {}

QVariant EditSourceController::sourceValue() const
{
    return m_source ? QVariant::fromValue(*m_source) : QVariant();
}

void EditSourceController::setSource(const QVariant& source)
{
    // A variant holding another type is ignored, and the source and form stay as they were.
    if (source.metaType() == QMetaType::fromType<Source>())
        setSource(source.value<Source>());
}

void EditSourceController::setSource(const Source& source)
{
    m_source = source;
    const std::optional<qint64> days = source.autoSyncEveryDays();
    // No period and a period of 0 or less both count as off; a period of 3 turns the switch on
    // with "3" in the field.
    const bool periodic = days && *days > 0;
    setXtream(source.isXtream());
    setName(source.name());
    setM3uUrl(source.isXtream() ? QString() : source.url());
    setHost(source.xtreamHost().value_or(QString()));
    setUsername(source.xtreamUsername().value_or(QString()));
    setPassword(source.xtreamPassword().value_or(QString()));
    // The period before the switch: turning the switch on fills an empty field with 7.
    setInterval(periodic ? QString::number(*days) : QString());
    setAutoSync(periodic);
    setError({});
    emit sourceChanged();
}

void EditSourceController::submit()
{
    if (loading() || !m_source || !container())
        return;
    if (const std::optional<SourceFormData> data = checked())
        save(*m_source, *data);
}

QCoro::Task<> EditSourceController::save(Source source, SourceFormData data)
{
    beginRequest();
    // Sheet and container are both held weakly, because either may be gone when an await returns.
    // The form's switch is read before the first await, while the sheet still exists.
    QPointer<SourceSheetController> self(this);
    QPointer<Container> app(container());
    // Without automatic synchronisation the period is 0, which switches it off.
    const SourceActions::UpdateOptions options{autoSync() ? data.autoSyncEveryDays().value_or(kDefaultInterval) : 0};
    try {
        const SourceActions actions = co_await app->future(sourceActionsProvider);
        co_await actions.update(source.id(), data.name(), data.url(), source.isActive(), data.xtreamHost(), data.xtreamPassword(),
                                data.xtreamUsername(), options);
        if (self) {
            emit finished();
        } else if (app) {
            // The sheet was closed before the update landed: its list was read before it.
            co_await app->read(cacheServiceProvider)->clear();
            // The list is invalidated only after the cache has been cleared, and the container is
            // tested again because it may have gone during that await.
            if (app)
                app->invalidate(sourcesProvider);
        }
    } catch (...) {
        requestFailed(self, "updating the source", std::current_exception());
    }
}

}  // namespace velto
