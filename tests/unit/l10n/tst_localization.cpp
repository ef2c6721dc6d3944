// The texts: every message has both languages (one-language messages the same text twice), the
// page language follows the first English or French system language, and texts without a page
// follow the first system language alone.
#include "l10n/Localization.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto;

// Checks the table of texts and the rules that choose between English and French. One test walks
// the whole table, others call accessors directly, and the rest feed system language lists to the
// two choosing functions. The list given to setSystemLanguages outlives the call, so the last test
// empties it again. The declaration here lets a Language travel through the QVariant-based data
// table.
Q_DECLARE_METATYPE(velto::Language)

class TestLocalization : public QObject {
    Q_OBJECT
private slots:
    void everyMessageHasBothTexts()
    {
        QVERIFY(AppLocalizations::entries().size() > 0);
        for (const auto& e : AppLocalizations::entries()) {
            const QString en = QString::fromUtf16(e.en), fr = QString::fromUtf16(e.fr);
            // The key is passed as the failure message, since a loop over the table would
            // otherwise not tell which entry is at fault.
            QVERIFY2(!en.isEmpty() && !fr.isEmpty(), e.key);
            if (e.singleLanguage)
                QVERIFY2(en == fr, e.key);
        }
    }

    void accessorsPickTheLanguage()
    {
        QCOMPARE(AppLocalizationsEn().noInternetConnection(), QStringLiteral("No internet connection"));
        QCOMPARE(AppLocalizationsFr().noInternetConnection(), QStringLiteral("Pas de connexion internet"));
        QCOMPARE(AppLocalizationsFr().disclaimerAccept(), QStringLiteral("Je comprends et j'accepte"));
        QCOMPARE(AppLocalizationsFr().appTitle(), QStringLiteral("Velto Player"));
        QCOMPARE(AppLocalizationsEn().localeName(), QStringLiteral("en"));
        QCOMPARE(AppLocalizationsFr().localeName(), QStringLiteral("fr"));
    }

    void placeholdersAreFilledOnce()
    {
        // A value that itself looks like a placeholder stays as it is.
        QCOMPARE(AppLocalizationsEn().routeArgumentsMissing(QStringLiteral("{detail}")),
                 QStringLiteral("This page cannot open: {detail}"));
    }

    void pageLanguage_data()
    {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<velto::Language>("language");
        QTest::newRow("French (Canada), English") << QStringList{"fr-CA", "en"} << Language::French;
        // An unsupported language is skipped, not answered with English: de-DE matches nothing, so
        // fr-FR decides.
        QTest::newRow("German, French") << QStringList{"de-DE", "fr-FR"} << Language::French;
        QTest::newRow("English (US)") << QStringList{"en-US"} << Language::English;
        QTest::newRow("Spanish only") << QStringList{"es-ES"} << Language::English;
        // With no usable entry at all the result is English, for an empty list as for Spanish
        // alone.
        QTest::newRow("nothing") << QStringList{} << Language::English;
        QTest::newRow("underscore form") << QStringList{"fr_BE"} << Language::French;
    }
    void pageLanguage()
    {
        QFETCH(QStringList, system);
        QFETCH(velto::Language, language);
        QCOMPARE(velto::pageLanguage(system), language);
    }

    void textsWithoutAPageFollowTheFirstLanguage()
    {
        setSystemLanguages({QStringLiteral("de-DE"), QStringLiteral("fr-FR")});
        // The same list would give French as a page language; here only de-DE counts, and it falls
        // back to English.
        QCOMPARE(contextlessLocalizations().localeName(), QStringLiteral("en"));
        setSystemLanguages({QStringLiteral("fr-CA")});
        QCOMPARE(contextlessLocalizations().localeName(), QStringLiteral("fr"));
        QCOMPARE(lookupAppLocalizations(QLocale(QStringLiteral("es_ES"))).localeName(), QStringLiteral("en"));
        // The list is shared state outside this object, so it must not stay at fr-CA for whatever
        // runs next.
        setSystemLanguages({});
    }
};

VELTO_CORE_TEST_MAIN(TestLocalization)
#include "tst_localization.moc"
