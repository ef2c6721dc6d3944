#include "net/Addresses.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace velto {

QUrl redactedUrl(const QUrl& url)
{
    QUrl out = url;
    out.setUserInfo(QString());
    out.setQuery(QString());
    out.setFragment(QString());
    // Provider stream addresses carry the user name and password as the two segments after the kind.
    QStringList segments = out.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    static const QStringList kinds{QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("timeshift")};
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (kinds.contains(segments[i])) {
            for (qsizetype j = i + 1; j <= i + 2 && j < segments.size() - 1; ++j)
                segments[j] = QStringLiteral("***");
            break;
        }
    }
    // A television sign-in code buys the account's tokens once confirmed.
    for (qsizetype i = 1; i + 2 < segments.size(); ++i) {
        if (segments[i] == QLatin1String("device") && (segments[i + 1] == QLatin1String("poll") || segments[i + 1] == QLatin1String("confirm")))
            segments[i + 2] = QStringLiteral("***");
    }
    out.setPath(segments.join(QLatin1Char('/')), QUrl::StrictMode);
    return out;
}

QString redactedUrlText(const QUrl& url)
{
    return redactedUrl(url).toString(QUrl::FullyEncoded);
}

// Qt names the address in some of its messages ("Error transferring <address> - server
// replied: ..."), query and all: put the shown form of the address in its place.
QString withoutAddress(QString text, const QUrl& url)
{
    if (text.isEmpty() || url.isEmpty())
        return text;
    const QString shown = redactedUrlText(url);
    for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString(),
                                url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded)})
        if (!form.isEmpty())
            text.replace(form, shown);
    return text;
}

QString withoutAnyAddress(QString text, const QUrl& url)
{
    if (text.isEmpty() || url.isEmpty())
        return text;
    const QString server = QStringLiteral("the server");
    // The longest forms first, so that a shorter one never cuts into a longer one.
    QStringList forms{url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString(),
                      url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded), redactedUrlText(url)};
    std::sort(forms.begin(), forms.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& form : std::as_const(forms))
        if (!form.isEmpty())
            text.replace(form, server);
    if (!url.host().isEmpty()) {
        const QString host = QRegularExpression::escape(url.host());
        text.replace(QRegularExpression(QStringLiteral("(?<![\\w.-])") + host + QStringLiteral("(:\\d+| port \\d+)?(?![\\w-])")), server);
    }
    return text;
}

QString encodeUriComponent(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!*'()")));
}

}  // namespace velto
