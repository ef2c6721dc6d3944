// The three states of an asynchronous value: loading, error, data. The last data is kept
// while a new computation runs or after it failed, so views can keep showing it.
#pragma once

#include "base/Errors.h"

#include <QString>
#include <optional>

namespace velto {

enum class AsyncStatus { Loading, Error, Data };

template <class T>
class AsyncValue {
public:
    AsyncValue() = default;  // loading, nothing known yet

    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_value = std::move(previous);
        return v;
    }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_status = AsyncStatus::Data;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue failure(std::exception_ptr error, std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_status = AsyncStatus::Error;
        v.m_error = std::move(error);
        v.m_value = std::move(previous);
        return v;
    }

    AsyncStatus status() const { return m_status; }
    bool isLoading() const { return m_status == AsyncStatus::Loading; }
    bool hasError() const { return m_status == AsyncStatus::Error; }
    bool hasValue() const { return m_value.has_value(); }

    // The current or last data; precondition: hasValue().
    const T& value() const { return *m_value; }
    const std::optional<T>& valueOrNone() const { return m_value; }
    std::exception_ptr error() const { return m_error; }
    QString errorMessage() const { return velto::errorMessage(m_error); }

    // Fresh data, or the failure rethrown; a value that is still loading is a state error.
    const T& requireValue() const
    {
        if (m_status == AsyncStatus::Error)
            std::rethrow_exception(m_error);
        if (m_status == AsyncStatus::Loading)
            throw StateError(QStringLiteral("The value is still loading"));
        return *m_value;
    }

    // The same data, marked as being recomputed.
    AsyncValue asLoading() const { return loading(m_value); }

private:
    AsyncStatus m_status = AsyncStatus::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

// What a view shows for it: "error" on a failure (even with earlier data: the error and its retry,
// not a stale list), "data" while any data is held (a reload keeps it shown), "loading" before.
template <class T>
QString viewStatusOf(const AsyncValue<T>& value)
{
    if (value.hasError())
        return QStringLiteral("error");
    return value.hasValue() ? QStringLiteral("data") : QStringLiteral("loading");
}

}  // namespace velto
