// The signed-in account read from a sign-in reply.
#include "base/JsonReader.h"
#include "records/User.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

using namespace velto;

// Feeds a table of JSON objects to User::fromJson: a sound object has to yield its id and email, a
// malformed one has to throw FormatError. Qt Test pairs fromJson_data with fromJson by the _data
// suffix and runs the second once for each row of the first, so a new case needs only a new row.
class TestUser : public QObject {
    Q_OBJECT

private slots:
    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::newRow("whole") << QByteArray(R"({"id":"u1","email":"a@example.com","created_at":"2024-05-01T10:00:00Z"})") << true;
        QTest::newRow("fraction and offset") << QByteArray(R"({"id":"u1","email":"a@example.com","created_at":"2024-05-01T10:00:00.123456+02:00"})") << true;
        QTest::newRow("other keys ignored") << QByteArray(R"({"id":"u1","email":"a@example.com","created_at":"2024-05-01T10:00:00Z","plan":3})") << true;
        QTest::newRow("no id") << QByteArray(R"({"email":"a@example.com","created_at":"2024-05-01T10:00:00Z"})") << false;
        QTest::newRow("numeric id") << QByteArray(R"({"id":5,"email":"a@example.com","created_at":"2024-05-01T10:00:00Z"})") << false;
        QTest::newRow("null email") << QByteArray(R"({"id":"u1","email":null,"created_at":"2024-05-01T10:00:00Z"})") << false;
        QTest::newRow("no created_at") << QByteArray(R"({"id":"u1","email":"a@example.com"})") << false;
        QTest::newRow("created_at not a date") << QByteArray(R"({"id":"u1","email":"a@example.com","created_at":"soon"})") << false;
        // A number is refused where a date is expected: created_at has to be text.
        QTest::newRow("created_at a number") << QByteArray(R"({"id":"u1","email":"a@example.com","created_at":1714557600})") << false;
    }
    void fromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        // A row that must fail ends here, as the throw leaves no User to compare.
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(FormatError, User::fromJson(o));
            return;
        }
        const User u = User::fromJson(o);
        // The valid rows share one id and email, so fixed values fit them; for created_at a row
        // shows only that the text is accepted.
        QCOMPARE(u.id(), QStringLiteral("u1"));
        QCOMPARE(u.email(), QStringLiteral("a@example.com"));
    }
};

VELTO_CORE_TEST_MAIN(TestUser)
#include "tst_user.moc"
