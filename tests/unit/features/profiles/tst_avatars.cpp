// Avatar values: which ones are generated pictures and how they parse, the picture's address
// (seed as a URI component), the icon option of a value or of a name, and where the keys move
// the focus in the picker's grid.
#include "features/profiles/Avatars.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto;

// Drives the avatar helpers with tables of values and compares them with the Avatars object, which
// has to give the same picture address. The address depends on an environment variable that the
// whole process shares: initTestCase sets it once, and the test that needs it unset puts it back
// at its end. The icon options are tested through one name, "Camille", whose option is the
// reference for the fallbacks. The grid keys are a pure calculation on an index, a key and a
// count.
class TestAvatars : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("VELTO_AVATAR_SERVICE_URL", "https://avatars.example/"); }

    // "generated" and "parses" are separate columns because the prefix alone makes a value a
    // generated one, while parsing also needs a known style and a seed part.
    void parsing_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("generated");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("address");
        const QString base = QStringLiteral("https://avatars.example/9.x/");
        QTest::newRow("default") << "dicebear:lorelei:Felix" << true << true << "lorelei" << "Felix" << base + "lorelei/svg?seed=Felix";
        // Without a second colon there is no seed part and parsing fails; "dicebear:lorelei:"
        // below has that colon, so it parses with an empty seed.
        QTest::newRow("no seed") << "dicebear:lorelei" << true << false << "" << "" << "";
        QTest::newRow("unknown style") << "dicebear:pixel-art:Felix" << true << false << "" << "" << "";
        QTest::newRow("style in capitals") << "dicebear:Lorelei:Felix" << true << false << "" << "" << "";
        // Only the first colon after the prefix separates style from seed: the rest, "a:b", is the
        // seed, and its colon is sent as %3A.
        QTest::newRow("colon in the seed") << "dicebear:thumbs:a:b" << true << true << "thumbs" << "a:b" << base + "thumbs/svg?seed=a%3Ab";
        QTest::newRow("empty seed") << "dicebear:lorelei:" << true << true << "lorelei" << "" << base + "lorelei/svg?seed=";
        // The seed is encoded as UTF-8, so é becomes the two bytes %C3%A9, and the blank becomes
        // %20 rather than a plus sign.
        QTest::newRow("blank and accent") << "dicebear:notionists:Zoé Lou" << true << true << "notionists" << "Zoé Lou"
                                          << base + "notionists/svg?seed=Zo%C3%A9%20Lou";
        // Left as they are, & would start another parameter and # would cut the query off, so the
        // seed would arrive as "a".
        QTest::newRow("query characters") << "dicebear:notionists:a&size=9#x" << true << true << "notionists" << "a&size=9#x"
                                          << base + "notionists/svg?seed=a%26size%3D9%23x";
        QTest::newRow("icon key") << "face_3" << false << false << "" << "" << "";
        QTest::newRow("prefix elsewhere") << "x dicebear:lorelei:Felix" << false << false << "" << "" << "";
    }
    void parsing()
    {
        QFETCH(QString, value);
        QFETCH(bool, generated);
        QFETCH(bool, parses);
        QFETCH(QString, style);
        QFETCH(QString, seed);
        QFETCH(QString, address);
        QCOMPARE(isDiceBearAvatar(value), generated);
        const auto parsed = parseDiceBear(value);
        QCOMPARE(parsed.has_value(), parses);
        // The comparison before this has already left the function on a mismatch, so parsed holds
        // a value whenever this branch runs.
        if (parses) {
            QCOMPARE(parsed->style, style);
            QCOMPARE(parsed->seed, seed);
            // The way back: building an id from the parsed parts must give the very text that was
            // stored, including empty seeds and seeds with colons.
            QCOMPARE(makeDiceBearId(style, seed), value);
            QCOMPARE(diceBearUrl(style, seed).toString(QUrl::FullyEncoded), address);
        }
        std::unique_ptr<Avatars> avatars(Avatars::create(nullptr, nullptr));
        // Runs for the rows that do not parse as well; their address column is empty, so imageUrl
        // must give an empty URL instead of a half-built one.
        QCOMPARE(avatars->imageUrl(value).toString(QUrl::FullyEncoded), address);
    }

    void noValueIsNoGeneratedPicture()
    {
        QVERIFY(!isDiceBearAvatar(std::nullopt));
        std::unique_ptr<Avatars> avatars(Avatars::create(nullptr, nullptr));
        // An invalid QVariant stands for a missing avatar here, as std::nullopt does for the
        // function above.
        QVERIFY(avatars->imageUrl(QVariant()).isEmpty());
    }

    void theBuildsAddressWithoutOverride()
    {
        // Earlier calls have already used the override, so this passes only if the variable is
        // read again when an address is built.
        qunsetenv("VELTO_AVATAR_SERVICE_URL");
        QCOMPARE(diceBearUrl(QStringLiteral("lorelei"), QStringLiteral("Felix")).toString(),
                 QStringLiteral("https://api.dicebear.com/9.x/lorelei/svg?seed=Felix"));
        qputenv("VELTO_AVATAR_SERVICE_URL", "https://avatars.example/");
    }

    void iconOptions()
    {
        const auto& options = profileAvatarOptions();
        QCOMPARE(options.size(), 10);
        QCOMPARE(options[3].id(), QStringLiteral("face_3"));
        // A value that names an option wins over the name.
        const ProfileAvatarOption face3 = profileAvatarOptionForValue(QStringLiteral("face_3"), QStringLiteral("Anyone"));
        QCOMPARE(face3.icon(), QStringLiteral("face_3"));
        // The number is read as a QRgb: the constructor ignores the leading FF and makes the
        // colour opaque, leaving red 9C, green 27 and blue B0.
        QCOMPARE(face3.color(), QColor(0xFF9C27B0));
        // Otherwise the name decides, the same way every time; a generated value that does not
        // parse falls back to it as well.
        const ProfileAvatarOption byName = profileAvatarOptionForValue(std::nullopt, QStringLiteral("Camille"));
        QCOMPARE(profileAvatarOptionForValue(std::nullopt, QStringLiteral("Camille")), byName);
        QCOMPARE(profileAvatarOptionForValue(QStringLiteral("dicebear:pixel-art:Felix"), QStringLiteral("Camille")), byName);
        // Option ids are matched with their case: "FACE_3" names no option, so the name decides.
        QCOMPARE(profileAvatarOptionForValue(QStringLiteral("FACE_3"), QStringLiteral("Camille")), byName);
        // The fixed hash: "Camille" and "" land where they always do.
        QCOMPARE(byName.id(), QStringLiteral("face_5"));
        // A null name takes the same path as an empty one and still gets an option.
        QCOMPARE(profileAvatarOptionForValue(std::nullopt, QString()).id(), QStringLiteral("person"));
        // Names spread over the options, and every position is in range.
        QSet<QString> seen;
        // With a fixed hash these 400 names give the same result on each run, so asking for all
        // ten options is not left to chance.
        for (int i = 0; i < 400; ++i)
            seen.insert(profileAvatarOptionForValue(std::nullopt, QStringLiteral("Viewer %1 ✓").arg(i)).id());
        QCOMPARE(seen.size(), 10);

        // The profile has no avatar value, so its option must come from the name alone and equal
        // byName.
        Profile profile = Profile::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")}, {QStringLiteral("name"), QStringLiteral("Camille")},
                                                        {QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00Z")}});
        QCOMPARE(profileAvatarFor(profile), byName);
    }

    void pickerTables()
    {
        QCOMPARE(diceBearStyles().size(), 3);
        QCOMPARE(diceBearStyles()[1].key, QStringLiteral("notionists"));
        QCOMPARE(diceBearStyles()[2].label, QStringLiteral("Thumbs"));
        QCOMPARE(diceBearSeeds().size(), 12);
        QCOMPARE(diceBearSeeds().first(), QStringLiteral("Felix"));
        QCOMPARE(diceBearSeeds().last(), QStringLiteral("Finn"));
        Avatars* avatars = Avatars::create(nullptr, nullptr);
        QCOMPARE(avatars->styleIndexOf(QStringLiteral("dicebear:notionists:Mia")), 1);
        QCOMPARE(avatars->styleIndexOf(QStringLiteral("dicebear:thumbs:x")), 2);
        // An unknown style and a missing value both give 0, so 0 does not prove that the first
        // style was stored.
        QCOMPARE(avatars->styleIndexOf(QStringLiteral("dicebear:pixel-art:Felix")), 0);
        QCOMPARE(avatars->styleIndexOf(QVariant()), 0);
        delete avatars;
    }

    // The rows describe 12 tiles, 6 to a row, so indices 0 to 5 lie above 6 to 11. Left and right
    // step by one and run on from row to row; up and down step by six and keep the column.
    void gridKeys_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("target");  // -1: not handled
        QTest::newRow("right") << 0 << int(Qt::Key_Right) << 1;
        QTest::newRow("right at the end of a row") << 5 << int(Qt::Key_Right) << 6;
        // At either end left and right are handled and return the same index, unlike up and down,
        // which are then not handled.
        QTest::newRow("right on the last tile stays") << 11 << int(Qt::Key_Right) << 11;
        QTest::newRow("left on the first tile stays") << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("left") << 7 << int(Qt::Key_Left) << 6;
        QTest::newRow("down") << 0 << int(Qt::Key_Down) << 6;
        QTest::newRow("down from 5") << 5 << int(Qt::Key_Down) << 11;
        // 6 + 6 = 12 is past the last index, 11, so the key is left unhandled.
        QTest::newRow("down from 6") << 6 << int(Qt::Key_Down) << -1;
        QTest::newRow("down from 11") << 11 << int(Qt::Key_Down) << -1;
        QTest::newRow("up from 6") << 6 << int(Qt::Key_Up) << 0;
        QTest::newRow("up from 11") << 11 << int(Qt::Key_Up) << 5;
        QTest::newRow("up from 0") << 0 << int(Qt::Key_Up) << -1;
        QTest::newRow("up from 5") << 5 << int(Qt::Key_Up) << -1;
        QTest::newRow("another key") << 3 << int(Qt::Key_Space) << -1;
    }
    void gridKeys()
    {
        QFETCH(int, index);
        QFETCH(int, key);
        QFETCH(int, target);
        // No index is negative, so -1 can stand for an empty result; 12 is the number of tiles.
        QCOMPARE(avatarGridKeyTarget(index, key, 12).value_or(-1), target);
    }
};

VELTO_CORE_TEST_MAIN(TestAvatars)
#include "tst_avatars.moc"
