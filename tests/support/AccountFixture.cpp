#include "support/AccountFixture.h"

#include "l10n/Localization.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"
#include "records/XtreamCredentials.h"
#include "storage/SecureStore.h"
#include "storage/TokenStorage.h"
#include "support/TestSupport.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QSettings>
#include <QTest>

namespace velto::test {

AccountFixture::AccountFixture()
{
    ScaffoldMessenger::key().attachHost(&m_host);
}

AccountFixture::~AccountFixture()
{
    // The messenger key outlives the fixture, so the host has to be detached while m_host still
    // exists.
    ScaffoldMessenger::key().detachHost(&m_host);
}

// An empty element gives a bare container; otherwise the named element is loaded in a harness.
// Returns false when the element fails to load or no profile was made.
bool AccountFixture::setUp(const QByteArray& element)
{
    setSystemLanguages({QStringLiteral("en-GB")});
    m_secrets = std::make_shared<MemorySecureStore>();
    // The counter is never reset here, so data rows of one test function get separate files and
    // accounts: the first setUp of a test "adds" uses adds-1.ini. The store and this path must be
    // set before overrides() runs, as it copies both.
    m_prefs = m_dir.filePath(QStringLiteral("%1-%2.ini").arg(QTest::currentTestFunction()).arg(++m_accounts));
    backend.clearFaults();
    backend.control("DELETE", QStringLiteral("/__control/sync"));
    m_bars = std::make_unique<SnackBarSpy>();
    if (element.isEmpty()) {
        signIn(newContainer({}));
    } else {
        // Signed in before the element is made: it reads the storage as it completes.
        m_harness = std::make_unique<ElementHarness>(element, QStringLiteral("/settings"), overrides({}), [this](Container& c) {
            openCache(c);
            signIn(c);
        });
        if (!m_harness->error().isEmpty()) {
            qWarning().noquote() << m_harness->error();
            return false;
        }
    }
    // Drops the requests made by signing in and loading, so that a test counts just what follows.
    backend.clearRequests();
    return !profile.isEmpty();
}

// The order matters: creating the profile needs the access token that registering returns. Tokens
// and profile id are also kept in the fixture for its own calls to the backend.
void AccountFixture::signIn(Container& container)
{
    tokens = backend.registerUser(QStringLiteral("account%1@example.com").arg(m_accounts), QStringLiteral("password1"));
    const auto storage = container.read(tokenStorageProvider);
    await(storage->saveTokens(tokens.access, tokens.refresh));
    profile = backend.createProfile(tokens.access, QStringLiteral("Main"));
    await(storage->saveDefaultProfile(profile));
}

// The snack bar spy, tokens and profile id stay until the next setUp. Faults are cleared so that
// they do not reach the next test.
void AccountFixture::tearDown()
{
    m_harness.reset();
    m_container.reset();
    backend.clearFaults();
}

// The harness's container wins when both exist. One of them must exist, so this is not for use
// before setUp or after tearDown.
Container& AccountFixture::container()
{
    return m_harness ? m_harness->container() : *m_container;
}

// Replaces the earlier container, so references to it become invalid. The secrets, settings file
// and cache folder stay the same, so a second container in a test finds what the first one stored,
// much like a restarted app.
Container& AccountFixture::newContainer(std::vector<Override> more)
{
    m_container = std::make_unique<Container>(overrides(std::move(more)));
    openCache(*m_container);
    return *m_container;
}

std::vector<Override> AccountFixture::overrides(std::vector<Override> more) const
{
    more.push_back(Override::value(backendUrlProvider, QUrl(backend.apiUrl())));
    // The lambda copies the path, so a later setUp does not move the settings of an existing
    // container.
    more.push_back(tokenStorageWith(m_secrets, [file = m_prefs] { return std::make_unique<QSettings>(file, QSettings::IniFormat); }));
    return more;
}

void AccountFixture::openCache(Container& container)
{
    await(container.read(cacheServiceProvider)->init(m_dir.filePath(QStringLiteral("cache")), m_secrets));
}

// The rest is appended as it is and needs its own leading slash: for profile p1, "/7/credentials"
// gives /profiles/p1/sources/7/credentials.
QString AccountFixture::sourcesPath(const QString& rest) const
{
    return QStringLiteral("/profiles/%1/sources%2").arg(profile, rest);
}

QJsonObject AccountFixture::addSource(const QJsonObject& body)
{
    return backend.call("POST", sourcesPath(), tokens.access, body).toObject().value(QLatin1String("source")).toObject();
}

QJsonArray AccountFixture::storedSources()
{
    return backend.call("GET", sourcesPath(), tokens.access).toObject().value(QLatin1String("sources")).toArray();
}

// Fetches the list anew each time; an unknown id gives an empty object.
QJsonObject AccountFixture::stored(const QString& id)
{
    for (const QJsonValue& s : storedSources())
        if (s.toObject().value(QLatin1String("id")).toString() == id)
            return s.toObject();
    return {};
}

// An Xtream source takes a second request for its credentials; other kinds are returned as listed.
Source AccountFixture::withCredentials(const QString& id)
{
    const Source source = Source::fromJson(stored(id));
    if (!source.isXtream())
        return source;
    const QJsonValue credentials = backend.call("GET", sourcesPath(QStringLiteral("/%1/credentials").arg(id)), tokens.access);
    return source.withCredentials(XtreamCredentials::fromJson(credentials.toObject()));
}

// A null string when no such request was recorded.
QString AccountFixture::lastBody(const QString& method, const QString& path)
{
    const auto sent = requests(method, path);
    return sent.empty() ? QString() : QString::fromUtf8(sent.back().body);
}

std::vector<StandinBackend::Request> AccountFixture::requests(const QString& method, const QString& path)
{
    std::vector<StandinBackend::Request> out;
    for (auto& r : backend.requests(path))
        if (r.method == method)
            out.push_back(std::move(r));
    return out;
}

// Matches the end of the path: "/sources" counts /profiles/p1/sources but not
// /profiles/p1/sources/7.
int AccountFixture::gets(const QString& pathSuffix)
{
    int n = 0;
    for (const auto& r : backend.requests())
        n += r.method == QLatin1String("GET") && r.path.endsWith(pathSuffix);
    return n;
}

QStringList AccountFixture::bars() const
{
    return m_bars ? m_bars->texts() : QStringList();
}

// Gives -1 before the first setUp, when there is no spy yet.
int AccountFixture::barDuration(const QString& text) const
{
    return m_bars ? m_bars->duration(text) : -1;
}

}  // namespace velto::test
