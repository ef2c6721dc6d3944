/*
 * Placeholders count themselves in and out, and update() runs the looping animation only while
 * that count is above zero and the sweep is not paused. Ticks copy the animation's value into
 * m_progress.
 */
#include "ui/status/SkeletonSweep.h"

namespace velto {

SkeletonSweep::SkeletonSweep(QObject* parent) : QObject(parent)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kPeriodMs);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        emit progressChanged();
    });
    connect(&m_animation, &QAbstractAnimation::stateChanged, this, &SkeletonSweep::runningChanged);
}

void SkeletonSweep::setProgress(qreal progress)
{
    progress = qBound(0.0, progress, 1.0);
    // The clock must move too, or the next tick would overwrite the new phase; 0.5 seeks to 750
    // ms.
    if (running())
        m_animation.setCurrentTime(int(progress * kPeriodMs));
    // The seek may already have stored and signalled this value; adding 1 keeps the fuzzy
    // comparison usable near 0.
    if (qFuzzyCompare(progress + 1, m_progress + 1))
        return;
    m_progress = progress;
    emit progressChanged();
}

void SkeletonSweep::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
    update();
}

void SkeletonSweep::attach()
{
    ++m_users;
    update();
}

void SkeletonSweep::detach()
{
    // A surplus detach must not take the count below zero and cancel a later attach.
    if (m_users > 0)
        --m_users;
    update();
}

void SkeletonSweep::update()
{
    const bool wanted = m_users > 0 && !m_paused;
    if (wanted && !running()) {
        m_animation.start();
        m_animation.setCurrentTime(int(m_progress * kPeriodMs));
    } else if (!wanted && running()) {
        m_animation.stop();
    }
}

}  // namespace velto
