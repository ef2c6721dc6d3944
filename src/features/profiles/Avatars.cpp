/*
 * Turns a profile's stored avatar text into something to show: either a picture address built from
 * a style and a seed, or one of the built-in icons. Prefixed text is split and its style checked
 * against the known list before an address is made. Other text is looked up among the icon ids,
 * and failing that the profile's name picks the icon. The Avatars methods wrap these functions for
 * QML, turning untyped values into optional text and missing results into empty addresses, 0 or
 * -1.
 */
#include "features/profiles/Avatars.h"

#include "AvatarServiceConfig.h"
#include "l10n/Localization.h"
#include "net/HttpClient.h"

#include <QtGlobal>
#include <cstdlib>

namespace velto {

namespace {

const QString kPrefix = QStringLiteral("dicebear:");
// Entries per grid row, as Up and Down count them.
constexpr int kRowStep = 6;

// The same integer for the same text on every run (qHash is seeded per process).
qint32 stableHash(const QString& text)
{
    // Unsigned arithmetic lets long texts wrap around, which would be undefined for a signed
    // integer. For "ab" the result is 31 * 97 + 98 = 3105.
    quint32 h = 0;
    for (const QChar c : text)
        h = 31 * h + c.unicode();
    return qint32(h);
}

std::optional<QString> textOf(const QVariant& value)
{
    // Only a real QString counts; null, undefined and numbers give no text instead of being
    // converted.
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return std::nullopt;
}

}  // namespace

const QList<DiceBearStyle>& diceBearStyles()
{
    // The labels read the same in both languages.
    static const AppLocalizations t = contextlessLocalizations();
    // Built once, on the first call. The order matters, since styleIndexOf() returns positions in
    // this list.
    static const QList<DiceBearStyle> styles{
        {QStringLiteral("lorelei"), t.avatarStyleLorelei()},
        {QStringLiteral("notionists"), t.avatarStyleNotionists()},
        {QStringLiteral("thumbs"), t.avatarStyleThumbs()},
    };
    return styles;
}

const QStringList& diceBearSeeds()
{
    static const QStringList seeds{
        QStringLiteral("Felix"), QStringLiteral("Mia"),  QStringLiteral("Leo"),  QStringLiteral("Luna"),
        QStringLiteral("Max"),   QStringLiteral("Zoe"),  QStringLiteral("Oscar"), QStringLiteral("Lily"),
        QStringLiteral("Charlie"), QStringLiteral("Nala"), QStringLiteral("Ruby"), QStringLiteral("Finn"),
    };
    return seeds;
}

// Both the ids and the order carry meaning: ids are compared with stored values, and the name hash
// picks by position, so adding or moving an entry changes the icon of profiles that rely on their
// name.
const QList<ProfileAvatarOption>& profileAvatarOptions()
{
    // Material palette primaries.
    static const QList<ProfileAvatarOption> options{
        {QStringLiteral("person"), QStringLiteral("person"), QColor(0xFF2196F3)},
        {QStringLiteral("face"), QStringLiteral("face"), QColor(0xFFF44336)},
        {QStringLiteral("face_2"), QStringLiteral("face_2"), QColor(0xFF4CAF50)},
        {QStringLiteral("face_3"), QStringLiteral("face_3"), QColor(0xFF9C27B0)},
        {QStringLiteral("face_4"), QStringLiteral("face_4"), QColor(0xFFFF9800)},
        {QStringLiteral("face_5"), QStringLiteral("face_5"), QColor(0xFF009688)},
        {QStringLiteral("face_6"), QStringLiteral("face_6"), QColor(0xFFE91E63)},
        {QStringLiteral("child_care"), QStringLiteral("child_care"), QColor(0xFF3F51B5)},
        {QStringLiteral("pets"), QStringLiteral("pets"), QColor(0xFFFF5722)},
        {QStringLiteral("sports_esports"), QStringLiteral("sports_esports"), QColor(0xFF00BCD4)},
    };
    return options;
}

bool isDiceBearAvatar(const std::optional<QString>& value)
{
    return value && value->startsWith(kPrefix);
}

std::optional<DiceBearAvatar> parseDiceBear(const QString& value)
{
    if (!value.startsWith(kPrefix))
        return std::nullopt;
    const QString rest = value.mid(kPrefix.size());
    // Only the first colon separates, so a seed may hold further colons or be empty.
    // "dicebear:thumbs:Mia" leaves "thumbs:Mia", which splits at 6 into "thumbs" and "Mia".
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QString style = rest.left(colon);
    for (const DiceBearStyle& s : diceBearStyles()) {
        if (s.key == style)
            return DiceBearAvatar{style, rest.mid(colon + 1)};
    }
    return std::nullopt;
}

QString makeDiceBearId(const QString& style, const QString& seed)
{
    // Nothing is checked here: a style that is not in diceBearStyles() gives an id that
    // parseDiceBear() rejects.
    return kPrefix + style + QLatin1Char(':') + seed;
}

QUrl avatarServiceBaseUrl()
{
    // The environment variable wins over the address set at build time; an empty one counts as
    // unset.
    const QString overridden = qEnvironmentVariable("VELTO_AVATAR_SERVICE_URL");
    return QUrl(overridden.isEmpty() ? QStringLiteral(VELTO_AVATAR_SERVICE_URL) : overridden);
}

QUrl diceBearUrl(const QString& style, const QString& seed)
{
    QString base = avatarServiceBaseUrl().toString();
    // Trailing slashes are cut so that the joined path has no double slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The seed is percent-encoded because it may hold characters such as "&" or a space; the style
    // goes in as it stands.
    return QUrl(base + QStringLiteral("/9.x/") + style + QStringLiteral("/svg?seed=") + encodeUriComponent(seed), QUrl::StrictMode);
}

ProfileAvatarOption profileAvatarOptionForValue(const std::optional<QString>& value, const QString& name)
{
    const auto& options = profileAvatarOptions();
    if (value) {
        for (const ProfileAvatarOption& option : options) {
            if (option.id() == *value)
                return option;
        }
    }
    // Widened to 64 bits first, because the absolute value of the smallest 32-bit number does not
    // fit in 32 bits. With ten options, the name "ab" gives 3105 % 10 = 5, which is "face_5"; an
    // empty name gives "person".
    const qint64 h = std::llabs(qint64(stableHash(name)));
    return options[int(h % options.size())];
}

ProfileAvatarOption profileAvatarFor(const Profile& profile)
{
    return profileAvatarOptionForValue(profile.avatarUrl(), profile.name());
}

std::optional<int> avatarGridKeyTarget(int index, int key, int count)
{
    // Left and Right follow the list order across row ends and stop at the first and last entry,
    // while Up and Down give nothing when the row has no such neighbour. With 12 entries, Right
    // from 5 goes to 6, and Down from 7 would need 13, so there is no target.
    const int last = count - 1;
    switch (key) {
    case Qt::Key_Right:
        return qMin(index + 1, last);
    case Qt::Key_Left:
        return qMax(index - 1, 0);
    case Qt::Key_Down:
        if (index + kRowStep <= last)
            return index + kRowStep;
        return std::nullopt;
    case Qt::Key_Up:
        if (index - kRowStep >= 0)
            return index - kRowStep;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QVariantList Avatars::styles() const
{
    QVariantList out;
    for (const DiceBearStyle& s : diceBearStyles())
        out.append(QVariantMap{{QStringLiteral("key"), s.key}, {QStringLiteral("label"), s.label}});
    return out;
}

bool Avatars::isDiceBear(const QVariant& value) const
{
    return isDiceBearAvatar(textOf(value));
}

QUrl Avatars::imageUrl(const QVariant& value) const
{
    const auto text = textOf(value);
    if (!isDiceBearAvatar(text))
        return {};
    const auto parsed = parseDiceBear(*text);
    // A value with the prefix but an unknown style still counts as DiceBear in isDiceBear(), yet
    // has no picture address.
    return parsed ? diceBearUrl(parsed->style, parsed->seed) : QUrl();
}

int Avatars::styleIndexOf(const QVariant& value) const
{
    const auto text = textOf(value);
    const auto parsed = text ? parseDiceBear(*text) : std::nullopt;
    // Icons and unreadable values select the first style.
    if (!parsed)
        return 0;
    const auto& styles = diceBearStyles();
    for (int i = 0; i < styles.size(); ++i) {
        if (styles[i].key == parsed->style)
            return i;
    }
    return 0;
}

QVariantMap Avatars::option(const QVariant& value, const QString& name) const
{
    const ProfileAvatarOption o = profileAvatarOptionForValue(textOf(value), name);
    return {{QStringLiteral("id"), o.id()}, {QStringLiteral("icon"), o.icon()}, {QStringLiteral("color"), o.color()}};
}

int Avatars::gridKeyTarget(int index, int key, int count) const
{
    // QML gets -1 where no move is possible or the key is not an arrow.
    return avatarGridKeyTarget(index, key, count).value_or(-1);
}

}  // namespace velto
