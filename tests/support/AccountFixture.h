// A unit test's signed-in account on the stand-in backend: for each test a new account with its
// profile "Main" (the stored default, so it stays the profile in use when others are added), the
// storage the application reads, a container that reaches that backend (optionally the one of an
// element of the module made in an engine of its own, as a page's controller), and the snack
// bars raised meanwhile. The backend is started once by the test.
#pragma once

#include "records/Source.h"
#include "state/Container.h"
#include "support/AppHarness.h"
#include "support/SnackBarSpy.h"
#include "support/StandinBackend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace velto {
class MemorySecureStore;
}

namespace velto::test {

class AccountFixture {
public:
    StandinBackend backend;
    StandinBackend::Tokens tokens;
    QString profile;

    AccountFixture();
    ~AccountFixture();

    // A new account, its storage and container; with an element name, the element too.
    bool setUp(const QByteArray& element = {});
    void tearDown();

    Container& container();
    // The account's container made anew (without an element), with these overrides too.
    Container& newContainer(std::vector<Override> more);
    ElementHarness& harness() { return *m_harness; }
    template <class T>
    T* element() const
    {
        return m_harness ? m_harness->as<T>() : nullptr;
    }

    QString sourcesPath(const QString& rest = {}) const;
    // A source of the profile made through the backend; its reply's "source".
    QJsonObject addSource(const QJsonObject& body);
    // The profile's sources as the backend holds them, and one of them (empty when gone).
    QJsonArray storedSources();
    QJsonObject stored(const QString& id);
    // The source as the profile's list gives it, with its stored credentials (the list never
    // carries the password).
    Source withCredentials(const QString& id);
    // The body of the last request with that method to that path (empty when none).
    QString lastBody(const QString& method, const QString& path);
    std::vector<StandinBackend::Request> requests(const QString& method, const QString& path);
    int gets(const QString& pathSuffix);
    // The snack bars' texts and durations so far.
    QStringList bars() const;
    int barDuration(const QString& text) const;

    // For a container the test makes: the account's backend address and storage, then more; and
    // its response cache, in the same folder under the same key for every container.
    std::vector<Override> overrides(std::vector<Override> more) const;
    void openCache(Container& container);

private:
    // A new account with its profile "Main", its tokens and default profile in the container's storage.
    void signIn(Container& container);

    QObject m_host;
    QTemporaryDir m_dir;
    std::shared_ptr<MemorySecureStore> m_secrets;
    QString m_prefs;
    std::unique_ptr<Container> m_container;
    std::unique_ptr<ElementHarness> m_harness;
    std::unique_ptr<SnackBarSpy> m_bars;
    int m_accounts = 0;
};

}  // namespace velto::test
