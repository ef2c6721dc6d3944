// Reads the profile's sources again at an interval while a page asks for it (the global
// synchronisation banner while an import runs, the main shell while only TMDB matching runs):
// each tick invalidates sourcesProvider unless its last read is still on the way, and what
// follows the sources sees the fresh flags.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace velto {

class SourcesPoll : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultIntervalMs = 2000;

    explicit SourcesPoll(QObject* parent = nullptr);

    void setContainer(Container* container) { m_container = container; }
    int interval() const { return m_timer.interval(); }
    // False when it was that already.
    bool setInterval(int ms);
    bool isActive() const { return m_timer.isActive(); }
    // Starts or stops it; false when it was so already.
    bool setActive(bool active);

private:
    QPointer<Container> m_container;
    QTimer m_timer;
};

}  // namespace velto
