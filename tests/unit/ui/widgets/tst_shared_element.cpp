// Shared elements: an item that departs with its tag meets the next item that takes the same
// tag within the wait (on a moved clock), once; an item without a tag, another tag, the item
// itself or a counterpart that comes late make no flight.
#include "base/Clock.h"
#include "support/TestMain.h"
#include "ui/widgets/SharedElement.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqml.h>

using namespace velto;

namespace {

void tag(QQuickItem& item, const QString& value)
{
    qobject_cast<SharedElementAttached*>(qmlAttachedPropertiesObject<SharedElement>(&item, true))->setTag(value);
}

}  // namespace

class TestSharedElement : public QObject {
    Q_OBJECT

    QDateTime m_now;
    QQmlEngine m_engine;

private slots:
    // The kit's module, which registers the attached tag.
    void initTestCase()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Velto\nItem { SharedElement.tag: \"loaded\" }\n", QUrl());
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
    }
    void init()
    {
        m_now = QDateTime::currentDateTimeUtc();
        clock::setForTesting([this] { return m_now; });
    }
    void cleanup() { clock::setForTesting({}); }

    void aCounterpartWithinTheWait_data()
    {
        QTest::addColumn<QString>("sourceTag");
        QTest::addColumn<QString>("targetTag");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("flies");
        QTest::newRow("the same tag at once") << "channel-m1" << "channel-m1" << 0 << true;
        QTest::newRow("the same tag at the end of the wait") << "channel-m1" << "channel-m1" << SharedElements::kWaitMs << true;
        QTest::newRow("the same tag too late") << "channel-m1" << "channel-m1" << SharedElements::kWaitMs + 1 << false;
        QTest::newRow("another tag") << "channel-m1" << "channel-m2" << 0 << false;
        QTest::newRow("a source without a tag") << "" << "channel-m1" << 0 << false;
    }
    void aCounterpartWithinTheWait()
    {
        QFETCH(QString, sourceTag);
        QFETCH(QString, targetTag);
        QFETCH(int, afterMs);
        QFETCH(bool, flies);
        QQuickItem source;
        QQuickItem target;
        if (!sourceTag.isEmpty())
            tag(source, sourceTag);
        QSignalSpy arrived(&SharedElements::key(), &SharedElements::arrived);
        SharedElements::key().depart(&source);
        m_now = m_now.addMSecs(afterMs);
        tag(target, targetTag);
        QCOMPARE(arrived.size(), flies ? 1 : 0);
        if (flies) {
            QCOMPARE(arrived.first().at(0).value<QQuickItem*>(), &source);
            QCOMPARE(arrived.first().at(1).value<QQuickItem*>(), &target);
            QCOMPARE(arrived.first().at(2).toString(), targetTag);
        }
        // One flight per departure: a second item of the tag does not fly again.
        QQuickItem other;
        tag(other, targetTag);
        QCOMPARE(arrived.size(), flies ? 1 : 0);
    }

    // The departed item taking its tag again (a rebuilt card) is no counterpart; a source gone
    // meanwhile makes no flight.
    void neitherItselfNorAGoneSource()
    {
        QSignalSpy arrived(&SharedElements::key(), &SharedElements::arrived);
        QQuickItem source;
        tag(source, QStringLiteral("channel-a"));
        SharedElements::key().depart(&source);
        tag(source, QStringLiteral("channel-b"));
        tag(source, QStringLiteral("channel-a"));
        QCOMPARE(arrived.size(), 0);
        {
            QQuickItem gone;
            tag(gone, QStringLiteral("channel-c"));
            SharedElements::key().depart(&gone);
        }
        QQuickItem target;
        tag(target, QStringLiteral("channel-c"));
        QCOMPARE(arrived.size(), 0);
    }
};

VELTO_TEST_MAIN(TestSharedElement)
#include "tst_shared_element.moc"
