// The profile record: its defaults, the keys that fail it, and its JSON form.
#include "base/JsonReader.h"
#include "records/Profile.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

using namespace velto;

namespace {
// Text that doesn't parse gives a null document and so an empty object, with no error raised here.
// A typo in a literal therefore shows up later, as a FormatError for a missing key.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}
}  // namespace

class TestProfile : public QObject {
    Q_OBJECT
private slots:
    void defaultsForMissingAndNullKeys()
    {
        const auto p = Profile::fromJson(object(R"({"id":"p1","name":"Anna","is_kids":null,"sort_order":null,
                                                   "created_at":"2025-03-01T10:00:00.123456Z"})"));
        QCOMPARE(p.id(), QStringLiteral("p1"));
        QCOMPARE(p.isKids(), false);
        QCOMPARE(p.hasPin(), false);
        QCOMPARE(p.sortOrder(), 0);
        QCOMPARE(p.avatarUrl(), std::nullopt);
        QCOMPARE(p.kidsAge(), std::nullopt);
        // The input has microseconds while QDateTime keeps milliseconds: .123456 must be cut to
        // 123 ms, not rejected.
        QCOMPARE(p.createdAt().toUTC(), QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, 123), Qt::UTC));
    }

    void invalidProfiles_data()
    {
        // Rows must stay well-formed JSON. Broken text would parse to an empty object, which lacks
        // created_at and throws as well, so the row would pass for the wrong reason.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no created_at") << QByteArray(R"({"id":"p","name":"n"})");
        QTest::newRow("unparsable created_at") << QByteArray(R"({"id":"p","name":"n","created_at":"yesterday"})");
        QTest::newRow("numeric id") << QByteArray(R"({"id":7,"name":"n","created_at":"2025-01-01T00:00:00Z"})");
        QTest::newRow("no name") << QByteArray(R"({"id":"p","created_at":"2025-01-01T00:00:00Z"})");
        QTest::newRow("text is_kids") << QByteArray(R"({"id":"p","name":"n","is_kids":"yes","created_at":"2025-01-01T00:00:00Z"})");
        // An age is optional, but when present it must be whole: 7.5 throws rather than becoming
        // 7.
        QTest::newRow("fractional age") << QByteArray(R"({"id":"p","name":"n","kids_age":7.5,"created_at":"2025-01-01T00:00:00Z"})");
    }
    void invalidProfiles()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, Profile::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void jsonFormHasTheEightKeys()
    {
        const auto p = Profile::fromJson(object(R"({"id":"p1","name":"Kid","avatar_url":"dicebear:thumbs:Max","is_kids":true,
                                                   "kids_age":8,"has_pin":true,"sort_order":2,"created_at":"2025-03-01T10:00:00Z"})"));
        const QJsonObject j = p.toJson();
        QCOMPARE(j.keys().size(), 8);
        QCOMPARE(j.value("kids_age").toInt(), 8);
        QCOMPARE(Profile::fromJson(j).avatarUrl(), QStringLiteral("dicebear:thumbs:Max"));
        const auto adult = Profile::fromJson(object(R"({"id":"p2","name":"A","created_at":"2025-03-01T10:00:00Z"})"));
        // An unset age is written out as an explicit null. value() on an absent key returns
        // Undefined, for which isNull() is false, so this also proves that the key is there.
        QVERIFY(adult.toJson().value("kids_age").isNull());
    }
};

VELTO_CORE_TEST_MAIN(TestProfile)
#include "tst_profile.moc"
