// The logic of the main shell: the layout from the window's width, the selected tab and the
// destinations that open pages instead, the content item each tab left for the side menu, the
// phone layout's Back (Home first, then the exit question), the refresh of the catalogue and feeds
// when TMDB matching ends, and the poll of the sources while only matching runs. MainShell.qml
// lays it out.
#pragma once

#include "features/sources/SourcesPoll.h"
#include "state/Container.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velto {

class MainShellController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(Layout layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    // The page may be left by Back, except in the phone layout, where the shell answers it.
    Q_PROPERTY(bool canPop READ canPop NOTIFY layoutChanged)
    Q_PROPERTY(int pollInterval READ pollInterval WRITE setPollInterval NOTIFY pollIntervalChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY pollingChanged)

public:
    enum Layout { Television, Rail, Phone };
    Q_ENUM(Layout)
    // The kind of a catalogue tab.
    enum TabType { Movies, Series, Live };
    Q_ENUM(TabType)
    // The positions of the navigation: the four tabs, then two destinations of the television menu
    // that open pages.
    enum Position { HomePosition, MoviesPosition, SeriesPosition, LivePosition, ListsPosition, SearchPosition, PositionCount };
    Q_ENUM(Position)

    explicit MainShellController(QObject* parent = nullptr);
    ~MainShellController() override;

    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    Layout layout() const { return m_layout; }
    int selectedIndex() const { return m_selectedIndex; }
    bool canPop() const { return m_layout != Phone; }
    int pollInterval() const { return m_poll.interval(); }
    void setPollInterval(int ms);
    bool polling() const { return m_poll.isActive(); }

    // Television: My Lists and Search open their pages over the shell, the tab staying; every
    // other position (and every position in the other layouts) becomes the selected tab.
    Q_INVOKABLE void selectNavigationIndex(int position);
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openSettings();

    // The content item that had the focus when the selected tab was left for the side menu.
    Q_INVOKABLE void rememberContentFocus(QQuickItem* item);
    // That item of the selected tab, while it is still in the window and can take the focus.
    Q_INVOKABLE QQuickItem* contentFocusToRestore() const;

    // Back, which the page refused: phone layout only. Away from Home it goes Home; on Home it
    // answers true, and the shell asks whether to quit.
    Q_INVOKABLE bool back();

    // The feeds and catalogues the end of TMDB matching reloads, in this order.
    void invalidateAllContentProviders();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void windowWidthChanged();
    void layoutChanged();
    void selectedIndexChanged();
    void pollIntervalChanged();
    void pollingChanged();

private:
    void setSelectedIndex(int index);
    void push(const char* route);
    void update();
    void onTmdbSyncStateChanged(bool running);
    void updatePolling(bool poll);

    QPointer<Container> m_container;
    Subscription m_sources;
    Subscription m_playerActivity;
    qreal m_windowWidth = 0;
    Layout m_layout = Phone;
    int m_selectedIndex = HomePosition;
    QHash<int, QPointer<QQuickItem>> m_contentFocus;
    bool m_lastTmdbState = false;
    SourcesPoll m_poll;
};

}  // namespace velto
