// Generates the typed localisation accessors from the message files (src/l10n/messages/*.json).
//
// Each file is an object of messages: "key": {"en": "...", "fr": "..."}; a message that exists in
// one language only is {"en": "...", "single": true} and shows that text in both. "{name}" marks a
// placeholder; both texts of a message must carry the same placeholders.
//
// Usage: velto_l10ngen <output dir> <message files...>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <map>

namespace {

struct Message {
    QString key;
    QString en;
    QString fr;
    bool single = false;
    QStringList placeholders;  // in order of first appearance in the English text
    QString file;
};

QStringList placeholdersOf(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("\\{([A-Za-z][A-Za-z0-9]*)\\}"));
    QStringList names;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QString cppString(const QString& text)
{
    QString out = QStringLiteral("u\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "l10ngen: %s\n", qPrintable(message));
    std::exit(1);
}

bool writeIfChanged(const QString& path, const QString& content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content.toUtf8())
        return true;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(content.toUtf8());
    return out.commit();
}

QString paramList(const Message& m)
{
    QStringList params;
    for (const auto& p : m.placeholders)
        params << QStringLiteral("const QString& %1").arg(p);
    return params.join(QStringLiteral(", "));
}

QString argList(const Message& m)
{
    return m.placeholders.join(QStringLiteral(", "));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        fail(QStringLiteral("usage: velto_l10ngen <output dir> <message files...>"));
    const QString outDir = args.first();
    QDir().mkpath(outDir);

    std::map<QString, Message> messages;
    for (const QString& path : args.mid(1)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1").arg(path));
        QJsonParseError err{};
        const auto doc = QJsonDocument::fromJson(f.readAll(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject())
            fail(QStringLiteral("%1: %2").arg(path, err.errorString()));
        const auto obj = doc.object();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            static const QRegularExpression keyRe(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
            if (!keyRe.match(it.key()).hasMatch())
                fail(QStringLiteral("%1: bad message key \"%2\"").arg(path, it.key()));
            if (messages.count(it.key()))
                fail(QStringLiteral("%1: \"%2\" is also in %3").arg(path, it.key(), messages[it.key()].file));
            const auto entry = it.value().toObject();
            Message m;
            m.key = it.key();
            m.file = QFileInfo(path).fileName();
            m.en = entry.value(QStringLiteral("en")).toString();
            m.single = entry.value(QStringLiteral("single")).toBool();
            m.fr = m.single ? m.en : entry.value(QStringLiteral("fr")).toString();
            if (m.en.isEmpty())
                fail(QStringLiteral("%1: \"%2\" has no English text").arg(path, m.key));
            if (m.fr.isEmpty())
                fail(QStringLiteral("%1: \"%2\" has no French text (mark one-language messages \"single\")").arg(path, m.key));
            if (m.single && entry.contains(QStringLiteral("fr")))
                fail(QStringLiteral("%1: \"%2\" is single-language but has a French text").arg(path, m.key));
            m.placeholders = placeholdersOf(m.en);
            QStringList frNames = placeholdersOf(m.fr);
            QStringList a = m.placeholders, b = frNames;
            a.sort();
            b.sort();
            if (a != b)
                fail(QStringLiteral("%1: \"%2\" has other placeholders in French").arg(path, m.key));
            messages.emplace(m.key, m);
        }
    }

    QString h, cpp;
    QTextStream hs(&h), cs(&cpp);
    hs << "// Generated by velto_l10ngen from src/l10n/messages/*.json. Do not edit.\n"
          "#pragma once\n\n#include <QObject>\n#include <QString>\n#include <QtQml/qqmlregistration.h>\n#include <span>\n\n"
          "class QQmlEngine;\nclass QJSEngine;\n\nnamespace velto {\n\n"
          "enum class Language { English, French };\n\n"
          "class AppLocalizations {\npublic:\n"
          "    explicit AppLocalizations(Language language) : m_language(language) {}\n"
          "    Language language() const { return m_language; }\n"
          "    // \"en\" or \"fr\".\n"
          "    QString localeName() const { return m_language == Language::French ? QStringLiteral(\"fr\") : QStringLiteral(\"en\"); }\n\n";
    for (const auto& [key, m] : messages)
        hs << "    QString " << key << "(" << paramList(m) << ") const;\n";
    hs << "\n    struct Entry {\n        const char* key;\n        const char16_t* en;\n        const char16_t* fr;\n        bool singleLanguage;\n    };\n"
          "    // Every message, for tests.\n    static std::span<const Entry> entries();\n\n"
          "private:\n    QString text(int index) const;\n    Language m_language;\n};\n\n"
          "class AppLocalizationsEn : public AppLocalizations {\npublic:\n    AppLocalizationsEn() : AppLocalizations(Language::English) {}\n};\n\n"
          "class AppLocalizationsFr : public AppLocalizations {\npublic:\n    AppLocalizationsFr() : AppLocalizations(Language::French) {}\n};\n\n"
          "// The texts for QML: L10n.<message> (and L10n.<message>(args) where a message has placeholders).\n"
          "class Strings : public QObject {\n    Q_OBJECT\n    QML_NAMED_ELEMENT(L10n)\n    QML_SINGLETON\n"
          "    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)\n";
    for (const auto& [key, m] : messages)
        if (m.placeholders.isEmpty())
            hs << "    Q_PROPERTY(QString " << key << " READ " << key << " NOTIFY languageChanged)\n";
    hs << "public:\n    explicit Strings(Language language, QObject* parent = nullptr) : QObject(parent), m_texts(language) {}\n"
          "    static Strings* create(QQmlEngine* engine, QJSEngine*);\n"
          "    const AppLocalizations& texts() const { return m_texts; }\n"
          "    void setLanguage(Language language);\n"
          "    QString localeName() const { return m_texts.localeName(); }\n";
    for (const auto& [key, m] : messages) {
        if (m.placeholders.isEmpty())
            hs << "    QString " << key << "() const { return m_texts." << key << "(); }\n";
        else
            hs << "    Q_INVOKABLE QString " << key << "(" << paramList(m) << ") const { return m_texts." << key << "(" << argList(m) << "); }\n";
    }
    hs << "\nsignals:\n    void languageChanged();\n\nprivate:\n    AppLocalizations m_texts;\n};\n\n}  // namespace velto\n";

    cs << "// Generated by velto_l10ngen from src/l10n/messages/*.json. Do not edit.\n"
          "#include \"AppLocalizations.h\"\n\nnamespace velto {\n\nnamespace {\n\n"
          "// Replaces each {name} in one pass, so a value that contains braces stays as it is.\n"
          "QString fill(const QString& text, std::initializer_list<std::pair<QStringView, QStringView>> values)\n{\n"
          "    QString out;\n    out.reserve(text.size());\n    qsizetype i = 0;\n"
          "    while (i < text.size()) {\n"
          "        if (text[i] == u'{') {\n"
          "            const qsizetype close = text.indexOf(u'}', i);\n"
          "            if (close > i) {\n"
          "                const QStringView name = QStringView(text).mid(i + 1, close - i - 1);\n"
          "                bool found = false;\n"
          "                for (const auto& [key, value] : values) {\n"
          "                    if (key == name) {\n                        out += value;\n                        found = true;\n                        break;\n                    }\n                }\n"
          "                if (found) {\n                    i = close + 1;\n                    continue;\n                }\n"
          "            }\n        }\n"
          "        out += text[i++];\n    }\n    return out;\n}\n\n"
          "constexpr AppLocalizations::Entry kEntries[] = {\n";
    int index = 0;
    std::map<QString, int> indexOf;
    for (const auto& [key, m] : messages) {
        cs << "    {\"" << key << "\", " << cppString(m.en) << ", " << cppString(m.fr) << ", " << (m.single ? "true" : "false") << "},\n";
        indexOf[key] = index++;
    }
    cs << "};\n\n}  // namespace\n\n"
          "std::span<const AppLocalizations::Entry> AppLocalizations::entries()\n{\n    return kEntries;\n}\n\n"
          "QString AppLocalizations::text(int index) const\n{\n"
          "    const auto& e = kEntries[index];\n"
          "    return QString::fromUtf16(m_language == Language::French ? e.fr : e.en);\n}\n\n";
    for (const auto& [key, m] : messages) {
        cs << "QString AppLocalizations::" << key << "(" << paramList(m) << ") const\n{\n";
        if (m.placeholders.isEmpty()) {
            cs << "    return text(" << indexOf[key] << ");\n}\n\n";
        } else {
            QStringList pairs;
            for (const auto& p : m.placeholders)
                pairs << QStringLiteral("{u\"%1\", %1}").arg(p);
            cs << "    return fill(text(" << indexOf[key] << "), {" << pairs.join(QStringLiteral(", ")) << "});\n}\n\n";
        }
    }
    cs << "void Strings::setLanguage(Language language)\n{\n    if (language == m_texts.language())\n        return;\n"
          "    m_texts = AppLocalizations(language);\n    emit languageChanged();\n}\n\n}  // namespace velto\n";

    if (!writeIfChanged(outDir + QStringLiteral("/AppLocalizations.h"), h) ||
        !writeIfChanged(outDir + QStringLiteral("/AppLocalizations.cpp"), cpp))
        fail(QStringLiteral("cannot write to %1").arg(outDir));
    return 0;
}
