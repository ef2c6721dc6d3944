// The profile form shared by onboarding and the profile dialogs: the PIN rule, the request body
// (trimmed texts, the age only for kids, the PIN only while it is on), the id of a creation
// reply, and the age kept between 3 and 17.
#include "features/profiles/ProfileForm.h"
#include "features/profiles/ProfileFormController.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace velto;

// Tests the profile form from its rules up to its controller. The PIN rule, the request body and
// the reply's id are plain functions of their input, while the controller is taken through a run
// of calls in which each step starts from the state the last one left. The tests share nothing, as
// each builds its own objects.
class TestProfileForm : public QObject {
    Q_OBJECT

private slots:
    void pinRule_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four digits") << "0123" << true;
        QTest::newRow("three digits") << "123" << false;
        QTest::newRow("five digits") << "12345" << false;
        // "+123" has four characters and converts to a number, so the rule cannot rest on length
        // and conversion: it has to look at the characters.
        QTest::newRow("a sign") << "+123" << false;
        QTest::newRow("a minus") << "-123" << false;
        QTest::newRow("a space") << " 123" << false;
        QTest::newRow("a letter") << "12a4" << false;
        // Unicode counts these as digits too, and QChar::isDigit would accept them; only 0 to 9
        // make a PIN.
        QTest::newRow("other digits") << QString::fromUtf8("١٢٣٤") << false;
        QTest::newRow("empty") << "" << false;
    }
    void pinRule()
    {
        QFETCH(QString, pin);
        QFETCH(bool, valid);
        QCOMPARE(isValidProfilePin(pin), valid);
    }

    void body_data()
    {
        QTest::addColumn<bool>("kids");
        QTest::addColumn<bool>("pinOn");
        QTest::addColumn<QByteArray>("json");
        // The fields that do not apply stay in the body with an empty value, null for the age and
        // "" for the PIN, instead of being left out.
        QTest::newRow("plain") << false << false
                               << QByteArray(R"({"name":"Ann","avatar_url":"dicebear:thumbs:Leo","is_kids":false,"kids_age":null,"pin":""})");
        QTest::newRow("kids with PIN") << true << true
                                       << QByteArray(R"({"name":"Ann","avatar_url":"dicebear:thumbs:Leo","is_kids":true,"kids_age":9,"pin":"1234"})");
    }
    void body()
    {
        QFETCH(bool, kids);
        QFETCH(bool, pinOn);
        QFETCH(QByteArray, json);
        ProfileForm form;
        // Both rows fill in the same form, with an age and a PIN even when these are off, so the
        // plain row shows that body() drops them. The blanks show the trimming: " 1234 " is sent
        // as "1234".
        form.name = QStringLiteral("  Ann ");
        form.avatarUrl = QStringLiteral("dicebear:thumbs:Leo");
        form.isKids = kids;
        form.kidsAge = 9;
        form.pinEnabled = pinOn;
        form.pin = QStringLiteral(" 1234 ");
        // Compared byte for byte, so the order of the keys and the compact layout count as well as
        // the values.
        QCOMPARE(form.body().toJson(), json);
    }

    void createdId()
    {
        const auto parse = [](const char* text) { return QJsonDocument::fromJson(text).object(); };
        QCOMPARE(createdProfileId(parse(R"({"profile":{"id":"p-1"}})")), std::optional<QString>(QStringLiteral("p-1")));
        // A numeric id is not turned into the text "7"; it counts as no id.
        QCOMPARE(createdProfileId(parse(R"({"profile":{"id":7}})")), std::nullopt);
        QCOMPARE(createdProfileId(parse(R"({"ok":true})")), std::nullopt);
    }

    void theAgeStaysInItsRange()
    {
        ProfileFormController form;
        QCOMPARE(form.kidsAge(), ProfileForm::kDefaultKidsAge);
        // From 17 down to 3 is 14 steps, so 20 calls reach the limit from any age in the range and
        // the spare ones must change nothing.
        for (int i = 0; i < 20; ++i)
            form.lowerAge();
        QCOMPARE(form.kidsAge(), 3);
        QVERIFY(!form.canLowerAge());
        for (int i = 0; i < 20; ++i)
            form.raiseAge();
        QCOMPARE(form.kidsAge(), 17);
        QVERIFY(!form.canRaiseAge());
        // Switching the PIN off empties it.
        form.setPinEnabled(true);
        // Gives the switch something to empty.
        form.setPin(QStringLiteral("12"));
        form.setPinEnabled(false);
        QCOMPARE(form.pin(), QString());
    }
};

VELTO_CORE_TEST_MAIN(TestProfileForm)
#include "tst_profile_form.moc"
