// The logic of the home hero slider: the page shown, kept within the slides whatever list the
// tab hands over, the neighbour a remote-control arrow moves to, and the automatic advance, a
// chain of one-shot delays (each armed when the previous one fires, so moving by hand or by key
// does not put the next advance off). While the slider cannot be seen (another tab, a page over
// the shell, scrolled away) the chain goes on but its turns move nothing: a glide nobody sees
// would still redraw the window.
#pragma once

#include "records/Channel.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto {

class HeroSliderController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
    Q_PROPERTY(QVariant currentChannel READ currentChannel NOTIFY currentChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(int moveDuration READ moveDuration WRITE setMoveDuration NOTIFY moveDurationChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    static constexpr int kAdvanceMs = 6000;
    static constexpr int kMoveMs = 600;

    explicit HeroSliderController(QObject* parent = nullptr);

    const QVariantList& items() const { return m_items; }
    // A list of Channel values; the page shown stays within it.
    void setItems(const QVariantList& items);
    int count() const { return int(m_items.size()); }
    int currentIndex() const { return m_current; }
    // The page the pager reports; one past either end is brought back within the slides.
    void setCurrentIndex(int index);
    // The Channel of the page shown, or null without slides.
    QVariant currentChannel() const;
    int interval() const { return m_interval; }
    // The delay between two advances; a delay already running is armed again with it.
    void setInterval(int ms);
    int moveDuration() const { return m_moveDuration; }
    void setMoveDuration(int ms);
    bool shown() const { return m_shown; }
    // Whether the slider is on screen; the advances that come while it is not are skipped.
    void setShown(bool shown);

    // The page `step` pages from the one shown, or -1 past either end.
    Q_INVOKABLE int neighbour(int step) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void itemsChanged();
    void currentChanged();
    void intervalChanged();
    void moveDurationChanged();
    void shownChanged();
    // The automatic advance: the pager moves to this page.
    void advanceTo(int index);

private:
    int clamped(int index) const;
    void advance();

    QVariantList m_items;
    int m_current = 0;
    int m_interval = kAdvanceMs;
    int m_moveDuration = kMoveMs;
    bool m_shown = true;
    QTimer m_delay;
};

}  // namespace velto
