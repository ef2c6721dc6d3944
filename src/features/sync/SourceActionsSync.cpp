// SourceActions::syncWithProgress, kept apart from the other source operations.
#include "features/sources/SourceActions.h"
#include "features/sync/SyncSequence.h"

namespace velto {

QCoro::AsyncGenerator<SyncProgress> SourceActions::syncWithProgress(QString sourceId, Source source,
                                                                    std::shared_ptr<CancelToken> cancelToken) const
{
    // The sequence holds copies: these actions may be gone before it is read.
    return syncSourceWithProgress(m_client, m_profileId, std::move(sourceId), std::move(source), std::move(cancelToken));
}

}  // namespace velto
