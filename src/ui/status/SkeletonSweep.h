// The one animation behind every loading placeholder: a phase that runs from 0 to 1 in 1.5 s and
// starts again, left to right, while at least one placeholder shows. All highlights read it, so
// they sweep together and cost one timer.
#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto {

class SkeletonSweep : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(int period READ period CONSTANT)

public:
    static constexpr int kPeriodMs = 1500;

    explicit SkeletonSweep(QObject* parent = nullptr);

    qreal progress() const { return m_progress; }
    // Sets the phase (screenshots of single frames; the sweep goes on from there unless paused).
    void setProgress(qreal progress);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool running() const { return m_animation.state() == QAbstractAnimation::Running; }
    int period() const { return kPeriodMs; }
    int users() const { return m_users; }

    // A placeholder that shows calls attach, and detach when it hides or goes.
    Q_INVOKABLE void attach();
    Q_INVOKABLE void detach();

signals:
    void progressChanged();
    void pausedChanged();
    void runningChanged();

private:
    void update();

    QVariantAnimation m_animation;
    qreal m_progress = 0;
    int m_users = 0;
    bool m_paused = false;
};

}  // namespace velto
