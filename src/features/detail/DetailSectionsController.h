// The rows that end a title's detail page: its videos (trailers, opened outside the application),
// its cast (directors first, each leading to the actor page) and the titles like it (each leading
// to its own page). A row shows nothing while it loads or when it failed; only the similar row
// shows a placeholder on its first load. The videos and the cast are read only for a title the
// movie database knows, the similar titles for every title but a live channel.
#pragma once

#include "features/catalogue/ChannelListModel.h"
#include "records/CastMember.h"
#include "records/TmdbVideo.h"
#include "state/Container.h"
#include "ui/models/RecordListModel.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class DetailSectionsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY inputsChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY inputsChanged)
    // The videos and cast rows: a title matched with the movie database that is not live.
    Q_PROPERTY(bool withCredits READ withCredits WRITE setWithCredits NOTIFY inputsChanged)
    // The similar row: a title that is not live.
    Q_PROPERTY(bool withSimilar READ withSimilar WRITE setWithSimilar NOTIFY inputsChanged)

    // Rows of "record" (TmdbVideo, CastMember) and of "channel".
    Q_PROPERTY(QAbstractItemModel* videos READ videos CONSTANT)
    Q_PROPERTY(QAbstractItemModel* cast READ cast CONSTANT)
    Q_PROPERTY(QAbstractItemModel* similar READ similar CONSTANT)
    Q_PROPERTY(int videoCount READ videoCount NOTIFY changed)
    Q_PROPERTY(int castCount READ castCount NOTIFY changed)
    Q_PROPERTY(int similarCount READ similarCount NOTIFY changed)
    // The similar titles' first load.
    Q_PROPERTY(bool similarLoading READ similarLoading NOTIFY changed)

public:
    explicit DetailSectionsController(QObject* parent = nullptr);

    const QString& channelId() const { return m_channelId; }
    void setChannelId(const QString& id);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    bool withCredits() const { return m_withCredits; }
    void setWithCredits(bool on);
    bool withSimilar() const { return m_withSimilar; }
    void setWithSimilar(bool on);

    QAbstractItemModel* videos() { return &m_videos; }
    QAbstractItemModel* cast() { return &m_cast; }
    QAbstractItemModel* similar() { return &m_similar; }
    int videoCount() const { return m_videos.rowCount(); }
    int castCount() const { return m_cast.rowCount(); }
    int similarCount() const { return m_similar.rowCount(); }
    bool similarLoading() const { return m_similarLoading; }

    // Hands the video's address to the system; with `forgetPreferredApp` (a right click) the
    // preferred outside application is forgotten first. Only http and https addresses with a
    // host go out; nothing is told to the user, whatever happens.
    Q_INVOKABLE void openVideo(int row, bool forgetPreferredApp = false);
    // The actor page of the person.
    Q_INVOKABLE void openCastMember(int row);
    // The detail page of the title.
    Q_INVOKABLE void openSimilar(int row);

    // An absolute http or https address, the only kind a video card opens.
    static bool isWebAddress(const QString& text);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();

private:
    // A changed input reads the rows anew.
    template <class T>
    void setInput(T& field, const T& value);
    void subscribe();
    void update();

    QString m_channelId;
    QString m_languageCode = QStringLiteral("en");
    bool m_withCredits = false;
    bool m_withSimilar = false;
    bool m_complete = false;

    QPointer<Container> m_container;
    Subscription m_videosSubscription;
    Subscription m_creditsSubscription;
    Subscription m_similarSubscription;

    RecordListModel<TmdbVideo> m_videos;
    RecordListModel<CastMember> m_cast;
    ChannelListModel m_similar;
    bool m_similarLoading = false;
};

}  // namespace velto
