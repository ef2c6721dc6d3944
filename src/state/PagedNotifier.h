// An entry loaded page by page: page 1 is its build, each further page is asked for by loadMore()
// and appended. The state holds every title loaded so far, the last page loaded (`page`, from 1)
// and whether a further one exists (`hasMore`).
#pragma once

#include "base/Errors.h"
#include "state/Notifier.h"

#include <QDebug>
#include <QPointer>
#include <optional>

namespace velto {

template <class T>
class PagedNotifier : public AsyncNotifier<T> {
public:
    // `logTag` heads the log line of a failed page ("[BROWSE]").
    explicit PagedNotifier(const char* logTag) : m_logTag(logTag) {}

    // Appends the next page. Nothing while page 1 or a further page is on its way, or when there
    // is no further page. A failed page is logged and the pages shown stay, without an error, so
    // the next call asks for the same page again.
    QCoro::Task<> loadMore()
    {
        const AsyncValue<T>& current = this->state();
        if (m_loadingMore || current.status() != AsyncStatus::Data || !current.value().hasMore)
            co_return;
        // A rebuilt entry has a notifier of its own: this one's reply then goes nowhere.
        const QPointer<PagedNotifier> self(this);
        const Ref r = this->ref();
        const T shown = current.value();
        const char* const logTag = m_logTag;
        m_loadingMore = true;
        std::optional<T> next;
        try {
            next = co_await fetchAfter(shown);
        } catch (...) {
            qDebug().noquote() << logTag << "page" << shown.page + 1 << "failed:" << errorMessage(std::current_exception());
        }
        if (!self || !r.mounted())
            co_return;
        self->m_loadingMore = false;
        // Set after a failure too, so that whoever follows the entry sees the flag cleared.
        self->setState(AsyncValue<T>::data(next ? std::move(*next) : shown));
    }
    bool loadingMore() const { return m_loadingMore; }

protected:
    // The page after `shown`, appended to it. The task must not use the notifier once it waits:
    // a rebuild of the entry deletes it.
    virtual QCoro::Task<T> fetchAfter(const T& shown) = 0;

private:
    const char* m_logTag;
    bool m_loadingMore = false;
};

}  // namespace velto
