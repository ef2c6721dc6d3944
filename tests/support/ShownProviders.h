// Providers a test keeps on screen as a page would: each is listened to, so an invalidation reads
// it again at once, and settle() waits until every one holds its newest value (a failed read
// counts as settled). Tests of writes compare the request log after settle() with what each
// write should have read again.
#pragma once

#include "state/Container.h"
#include "support/TestSupport.h"

#include <functional>
#include <vector>

namespace velto::test {

class ShownProviders {
public:
    template <class P>
    void show(Container& container, const P& provider)
    {
        m_subscriptions.push_back(container.listen(provider, [] {}));
        m_settle.push_back([&container, &provider] {
            try {
                await(container.future(provider));
            } catch (const std::exception&) {
            }
        });
    }
    void settle() const
    {
        for (const auto& s : m_settle)
            s();
    }
    void clear()
    {
        m_subscriptions.clear();
        m_settle.clear();
    }

private:
    std::vector<Subscription> m_subscriptions;
    std::vector<std::function<void()>> m_settle;
};

}  // namespace velto::test
