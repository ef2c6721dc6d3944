// What the fuzz targets share: the input as Qt bytes, a check that stops the run on a wrong
// result (as a crash does), and a pass over every property and invokable of a record's gadget,
// so that the getters that derive values from what was read run too.
#pragma once

#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace velto::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A property of a reader that the input broke: reported and aborted, so libFuzzer keeps the input.
#define VELTO_FUZZ_CHECK(condition)                                                                      \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                                \
        }                                                                                                \
    } while (false)

// Reads every property of the gadget and calls every invokable that takes nothing or one text
// (a language code: "en" and "fr").
template <class T>
void readGadget(const T& value)
{
    const QMetaObject& meta = T::staticMetaObject;
    void* gadget = const_cast<T*>(&value);
    for (int i = 0; i < meta.propertyCount(); ++i)
        (void)meta.property(i).readOnGadget(gadget);
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QMetaType returned = method.returnMetaType();
        if (!returned.isValid() || returned.id() == QMetaType::Void)
            continue;
        void* result = returned.create();
        if (method.parameterCount() == 0) {
            method.invokeOnGadget(gadget, QGenericReturnArgument(returned.name(), result));
        } else if (method.parameterCount() == 1 && method.parameterType(0) == QMetaType::QString) {
            for (const QString language : {QStringLiteral("en"), QStringLiteral("fr")})
                method.invokeOnGadget(gadget, QGenericReturnArgument(returned.name(), result), Q_ARG(QString, language));
        }
        returned.destroy(result);
    }
}

}  // namespace velto::fuzz
