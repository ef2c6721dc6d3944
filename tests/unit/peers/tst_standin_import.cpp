// What the stand-in backend makes of uploads before it stores them: the Xtream document's members
// and their order, the titles it reads from the grouped lists, playlists sorted by their entries'
// addresses, and guide files.
#include "SyncImport.h"

#include <QTest>

using namespace standin;

namespace {

std::string js(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c == '\'')
            c = '"';
    return s;
}

const XtreamAccount kAccount{"http://host:8080/", "us er", "p/w"};

}  // namespace

class TestStandinImport : public QObject {
    Q_OBJECT

private slots:
    void xtreamDocument()
    {
        const ImportBatch batch = parseXtreamUpload(
            js("{'vod_categories':[{'category_id':'1','category_name':'Films'}],"
               "'vod_streams':{'1':[{'stream_id':7,'name':'A','container_extension':'mkv','stream_icon':'http://i/a.jpg'},{'name':null}]},"
               "'series_categories':[],'series_list':{'3':[{'series_id':'9','name':'S','cover':'c'}]},"
               "'live_categories':[],'live_streams':{'5':[{'stream_id':2,'name':'L','epg_channel_id':'l.tv','tv_archive':1}]},"
               "'supports_hls':true}"),
            kAccount);
        QCOMPARE(batch.entries, 4);
        QCOMPARE(batch.items.size(), size_t(3));
        QCOMPARE(batch.categories.size(), size_t(1));
        QCOMPARE(batch.items[0].item["stream_url"].get<std::string>(), std::string("http://host:8080/movie/us%20er/p%2Fw/7.mkv"));
        QCOMPARE(batch.items[0].categoryProviderId.value(), std::string("1"));
        QCOMPARE(batch.items[1].type, std::string("series"));
        QCOMPARE(batch.items[2].item["stream_url"].get<std::string>(), std::string("http://host:8080/live/us%20er/p%2Fw/2.m3u8"));
        QCOMPARE(batch.items[2].item["tv_archive"].get<bool>(), true);
    }

    void xtreamDocumentRefused_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("members out of order")
            << QString::fromStdString(js("{'vod_streams':{},'vod_categories':[],'series_categories':[],'series_list':{},"
                                         "'live_categories':[],'live_streams':{},'supports_hls':false}"));
        QTest::newRow("a member missing")
            << QString::fromStdString(js("{'vod_categories':[],'vod_streams':{},'series_categories':[],'series_list':{},"
                                         "'live_categories':[],'live_streams':{}}"));
        QTest::newRow("a grouped list that is a list")
            << QString::fromStdString(js("{'vod_categories':[],'vod_streams':[],'series_categories':[],'series_list':{},"
                                         "'live_categories':[],'live_streams':{},'supports_hls':false}"));
        QTest::newRow("not JSON") << QStringLiteral("{");
    }
    void xtreamDocumentRefused()
    {
        QFETCH(QString, document);
        QVERIFY_THROWS_EXCEPTION(ImportError, parseXtreamUpload(document.toStdString(), kAccount));
    }

    void playlist()
    {
        const ImportBatch batch = parseM3u(
            "#EXTM3U url-tvg=\"http://g/guide.xml\"\r\n"
            "#EXTINF:-1 tvg-id=\"tf1.tv\" tvg-logo=\"http://l\" group-title=\"FR\",TF1\r\nhttp://p/live/u/p/1.ts\r\n"
            "#EXTINF:-1 group-title=\"Films\",Film\nhttp://p/movie/u/p/2.mp4\n"
            "#EXTINF:-1 group-title=\"Séries\",Show S01 E01\nhttp://p/series/u/p/3.mkv\n"
            "#EXTINF:-1 group-title=\"Séries\",Show S01 E02\nhttp://p/series/u/p/4.mkv\n");
        QCOMPARE(batch.entries, 4);
        QCOMPARE(batch.guideUrl.value(), std::string("http://g/guide.xml"));
        QCOMPARE(batch.items.size(), size_t(3));
        QCOMPARE(batch.items[0].type, std::string("live"));
        QCOMPARE(batch.items[0].item["tvg_id"].get<std::string>(), std::string("tf1.tv"));
        QCOMPARE(batch.items[1].item["container_extension"].get<std::string>(), std::string("mp4"));
        QCOMPARE(batch.items[2].item["name"].get<std::string>(), std::string("Show"));
        QCOMPARE(batch.items[2].item["episode_count"].get<int>(), 2);
        QCOMPARE(batch.categories.size(), size_t(3));
        QVERIFY_THROWS_EXCEPTION(ImportError, parseM3u("<html>not a playlist</html>"));
    }

    void guideFile()
    {
        const auto programmes = parseXmltv(
            "<tv><programme start=\"20240101120000 +0100\" stop=\"20240101130000 +0100\" channel=\"a&amp;b\">"
            "<title lang=\"fr\">Journal &amp; météo</title><desc>Les infos</desc></programme>"
            "<programme start=\"bad\" stop=\"20240101130000 +0000\" channel=\"x\"><title>skip</title></programme></tv>");
        QCOMPARE(programmes.size(), size_t(1));
        QCOMPARE(programmes[0]["tvg_id"].get<std::string>(), std::string("a&b"));
        QCOMPARE(programmes[0]["title"].get<std::string>(), std::string("Journal & météo"));
        QCOMPARE(programmes[0]["start"].get<std::int64_t>(), std::int64_t(1704106800));
        QCOMPARE(programmes[0]["end"].get<std::int64_t>() - programmes[0]["start"].get<std::int64_t>(), std::int64_t(3600));
    }

    void gzip()
    {
        QVERIFY(!gunzip("plain text").has_value());
        QVERIFY(!isGzip(""));
    }
};

QTEST_GUILESS_MAIN(TestStandinImport)
#include "tst_standin_import.moc"
