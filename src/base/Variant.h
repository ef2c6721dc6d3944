// How provider values reach QML: every value becomes a QVariant. Lists become QVariantLists
// so QML can index them; optionals become null when empty. Specialise VariantOf for other shapes.
#pragma once

#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace velto {

// The fallback for types without a specialisation. A type that cannot be copied gives an invalid
// QVariant instead of failing to compile.
template <class T>
struct VariantOf {
    static QVariant convert(const T& value)
    {
        if constexpr (std::is_copy_constructible_v<T>)
            return QVariant::fromValue(value);
        else
            return {};
    }
};

template <class T>
QVariant toVariant(const T& value)
{
    return VariantOf<T>::convert(value);
}

template <class T>
struct VariantOf<std::optional<T>> {
    static QVariant convert(const std::optional<T>& value)
    {
        // A wrapped nullptr reaches QML as null, whereas an invalid QVariant would arrive as
        // undefined.
        return value ? toVariant(*value) : QVariant::fromValue(nullptr);
    }
};

template <class T>
struct VariantOf<std::vector<T>> {
    static QVariant convert(const std::vector<T>& values)
    {
        QVariantList list;
        list.reserve(qsizetype(values.size()));
        // Elements go through toVariant() again, so nested shapes unfold: a vector of optionals
        // holding 1 and nothing becomes a list of 1 and null.
        for (const auto& v : values)
            list.append(toVariant(v));
        return list;
    }
};

template <class T>
struct VariantOf<QList<T>> {
    static QVariant convert(const QList<T>& values)
    {
        // A QList of QVariant already is a QVariantList, so its elements pass unchanged.
        if constexpr (std::is_same_v<T, QVariant>) {
            return values;
        } else {
            QVariantList list;
            list.reserve(values.size());
            for (const auto& v : values)
                list.append(toVariant(v));
            return list;
        }
    }
};

template <class T>
struct VariantOf<std::shared_ptr<T>> {
    static QVariant convert(const std::shared_ptr<T>& value)
    {
        // For a QObject the variant carries a bare pointer without a share in ownership, so some
        // shared_ptr must outlive its use in QML. Other pointees are converted by value.
        if constexpr (std::is_base_of_v<QObject, T>)
            return QVariant::fromValue(static_cast<QObject*>(value.get()));
        else
            return value ? toVariant(*value) : QVariant::fromValue(nullptr);
    }
};

}  // namespace velto
