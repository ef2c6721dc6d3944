// Tells a short press of Select or Enter (`activated`, on its release) from one held for the
// hold interval (`held`, at once; its release then activates nothing), for views whose hold opens
// their actions. Auto-repeats of a held key are swallowed.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace velto {

class SelectHold : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int holdInterval READ holdInterval WRITE setHoldInterval NOTIFY holdIntervalChanged)

public:
    static constexpr int kHoldMs = 550;

    explicit SelectHold(QObject* parent = nullptr);

    int holdInterval() const { return m_timer.interval(); }
    void setHoldInterval(int ms);

    // A key event of the view: true when it was Select or Enter (the view then consumes it).
    Q_INVOKABLE bool key(int key, bool pressed, bool autoRepeat);

signals:
    void holdIntervalChanged();
    void activated();
    void held();

private:
    QTimer m_timer;
    int m_heldKey = 0;
    // The key whose hold fired, until its release.
    int m_releaseToSwallow = 0;
};

}  // namespace velto
