// Notifiers: QObjects that own their state. Subclasses implement build() for the initial state
// and change it with setState(); every change reaches the watchers.
#pragma once

#include "state/AsyncValue.h"
#include "state/Ref.h"

#include <QObject>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

class NotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The notifier's handle on the container; valid from build() on.
    const Ref& ref() const { return *m_ref; }

signals:
    void stateChanged();

protected:
    // The next state starts a new scope (see setScope).
    void markNewScope() { m_newScope = true; }

private:
    template <class N>
    friend class NotifierCell;
    template <class N>
    friend class AsyncNotifierCell;
    std::optional<Ref> m_ref;
    bool m_newScope = false;
};

template <class S>
class Notifier : public NotifierBase {
public:
    using State = S;
    using NotifierBase::NotifierBase;
    const S& state() const { return *m_state; }
    // A state set while build() runs (a check that completed at once) wins over build()'s result.
    void setState(S state)
    {
        m_state = std::move(state);
        if (m_inBuild)
            m_setInBuild = true;
        else
            emit stateChanged();
    }
    // A state for someone else (another profile): what was computed from the earlier state is
    // dropped, never kept on show while it recomputes.
    void setScope(S state)
    {
        markNewScope();
        setState(std::move(state));
    }
    virtual S build() = 0;

private:
    template <class N>
    friend class NotifierCell;
    std::optional<S> m_state;
    bool m_inBuild = false;
    bool m_setInBuild = false;
};

template <class S>
class AsyncNotifier : public NotifierBase {
public:
    using State = S;
    using NotifierBase::NotifierBase;
    const AsyncValue<S>& state() const { return m_state; }
    void setState(AsyncValue<S> state)
    {
        m_state = std::move(state);
        emit stateChanged();
    }
    void setScope(AsyncValue<S> state)
    {
        markNewScope();
        setState(std::move(state));
    }
    virtual QCoro::Task<S> build() = 0;

private:
    template <class N>
    friend class AsyncNotifierCell;
    AsyncValue<S> m_state;
};

}  // namespace velto
