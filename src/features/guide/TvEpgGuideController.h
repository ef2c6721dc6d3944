// The programme guide's frame: the live categories (the favourites entry first), the selected
// entry and its channels (a category's loaded pages, or the catalogue's own channels while it has
// none; the live favourites), which panel holds the focus, the preview banner's channel and
// programme, opening a channel, and the refresh of the live data when the guide becomes active,
// at most every 45 s. A failed refresh keeps the last data on screen.
#pragma once

#include "features/catalogue/CategoryPageProvider.h"
#include "features/catalogue/ChannelListModel.h"
#include "records/CategoryWithChannels.h"
#include "state/CoalescedCall.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace velto {

class TvEpgGuideController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryId NOTIFY changed)
    Q_PROPERTY(int focusPanel READ focusPanel WRITE setFocusPanel NOTIFY focusPanelChanged)
    Q_PROPERTY(int sidebarFocusedIndex READ sidebarFocusedIndex NOTIFY sidebarFocusedIndexChanged)
    Q_PROPERTY(QAbstractItemModel* channels READ channels CONSTANT)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int focusedChannelIndex READ focusedChannelIndex NOTIFY changed)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
    Q_PROPERTY(QString previewLogoUrl READ previewLogoUrl NOTIFY previewChanged)
    Q_PROPERTY(bool previewLive READ previewLive NOTIFY previewChanged)
    Q_PROPERTY(QString previewStartTime READ previewStartTime NOTIFY previewChanged)
    Q_PROPERTY(bool previewHasProgram READ previewHasProgram NOTIFY previewChanged)
    Q_PROPERTY(QString previewProgramLine READ previewProgramLine NOTIFY previewChanged)
    Q_PROPERTY(QString previewDescription READ previewDescription NOTIFY previewChanged)
    Q_PROPERTY(double previewProgress READ previewProgress NOTIFY previewChanged)

public:
    enum FocusPanel { Categories, Channels };
    Q_ENUM(FocusPanel)
    static constexpr int kRefreshIntervalSeconds = 45;
    static constexpr const char* kFavoritesId = "__live_favorites__";

    explicit TvEpgGuideController(QObject* parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    // "loading" and "error" only while there is no data yet; "empty" (no live category), "data".
    const QString& status() const { return m_status; }
    const QVariantList& categories() const { return m_categoryEntries; }
    const QString& selectedCategoryId() const { return m_selectedId; }
    int focusPanel() const { return m_focusPanel; }
    void setFocusPanel(int panel);
    int sidebarFocusedIndex() const { return m_sidebarFocusedIndex; }
    QAbstractItemModel* channels() { return &m_channelModel; }
    int channelCount() const { return int(m_channels.size()); }
    const QList<Channel>& channelList() const { return m_channels; }
    bool hasMore() const { return m_hasMore; }
    int focusedChannelIndex() const { return m_focusedChannelIndex; }

    bool hasPreview() const { return m_previewChannel.has_value(); }
    const std::optional<Channel>& previewChannel() const { return m_previewChannel; }
    const std::optional<EpgProgram>& previewProgram() const { return m_previewProgram; }
    QString previewTitle() const;
    QString previewLogoUrl() const;
    bool previewLive() const;
    QString previewStartTime() const;
    bool previewHasProgram() const { return displayedProgram().has_value(); }
    QString previewProgramLine() const;
    QString previewDescription() const;
    // -1 for none.
    double previewProgress() const;

    // The sidebar.
    Q_INVOKABLE void selectCategory(const QString& id);
    Q_INVOKABLE QString idAtIndex(int index) const;
    Q_INVOKABLE int indexOfId(const QString& id) const;
    // Up and Down within the entries (no wrap); true, as they are always consumed.
    Q_INVOKABLE bool sidebarStep(int delta);
    // The sidebar takes the focus: on the selected entry.
    Q_INVOKABLE void sidebarTakesFocus();
    Q_INVOKABLE void sidebarSelect() { selectCategory(idAtIndex(m_sidebarFocusedIndex)); }

    // The channel list.
    void channelFocused(int index, const Channel& channel, const std::optional<EpgProgram>& program);
    Q_INVOKABLE void openChannel(int index);
    // The channel of a row (undefined past the end).
    Q_INVOKABLE QVariant channelAt(int index) const;
    Q_INVOKABLE void loadMore();
    // The error view's retry: the live data again, now.
    Q_INVOKABLE void retry();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void activeChanged();
    void languageCodeChanged();
    void changed();
    void categoriesChanged();
    void focusPanelChanged();
    void sidebarFocusedIndexChanged();
    void previewChanged();
    // The channel list changed (a page more, a refresh); `anotherEntry` when it is the list of
    // another sidebar entry than before.
    void channelsReplaced(bool anotherEntry);

private:
    void refreshIfNeeded(bool force);
    void update();
    void followPage(const std::optional<CategoryPageKey>& key);
    std::optional<EpgProgram> displayedProgram() const;
    void setSidebarFocusedIndex(int index);

    QPointer<Container> m_container;
    QString m_languageCode = QStringLiteral("en");
    bool m_active = false;
    bool m_complete = false;
    std::optional<QDateTime> m_lastRefresh;
    std::vector<Subscription> m_subscriptions;
    std::optional<CategoryPageKey> m_pageKey;
    Subscription m_pageSubscription;
    CoalescedCall m_update{this, [this] { update(); }};

    QString m_status = QStringLiteral("loading");
    QList<CategoryWithChannels> m_categories;
    QVariantList m_categoryEntries;
    QString m_selectedId;
    int m_focusPanel = Categories;
    int m_sidebarFocusedIndex = 0;
    QList<Channel> m_channels;
    // The entry whose channels m_channels holds.
    QString m_channelsEntryId;
    ChannelListModel m_channelModel;
    bool m_hasMore = false;
    int m_focusedChannelIndex = 0;
    bool m_previewInitialised = false;
    std::optional<Channel> m_previewChannel;
    std::optional<EpgProgram> m_previewProgram;
};

}  // namespace velto
