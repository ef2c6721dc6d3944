// The optional texts of a record kept as UTF-8 in one block with the end of each: a catalogue of
// a hundred thousand titles holds some twenty texts a title, which as QStrings (UTF-16 and a
// block each) take three times the room. Each read makes the QString afresh.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <optional>

namespace velto {

template <std::size_t N>
class PackedTexts {
    static_assert(N <= 32, "the presence of each text is one bit of a 32-bit word");

public:
    PackedTexts() = default;
    explicit PackedTexts(const std::array<std::optional<QString>, N>& texts)
    {
        qsizetype length = 0;
        for (const auto& text : texts)
            length += text ? text->size() : 0;
        QByteArray utf8;
        utf8.reserve(length + length / 4);
        for (std::size_t i = 0; i < N; ++i) {
            if (texts[i]) {
                m_present |= 1u << i;
                utf8 += texts[i]->toUtf8();
            }
            m_ends[i] = quint32(utf8.size());
        }
        utf8.squeeze();
        m_utf8 = std::move(utf8);
    }

    bool has(std::size_t i) const { return (m_present >> i) & 1u; }
    // Present and not empty.
    bool nonEmpty(std::size_t i) const { return has(i) && m_ends[i] > begin(i); }
    std::optional<QString> at(std::size_t i) const
    {
        if (!has(i))
            return std::nullopt;
        return QString::fromUtf8(m_utf8.constData() + begin(i), qsizetype(m_ends[i] - begin(i)));
    }
    QString value(std::size_t i) const { return at(i).value_or(QString()); }

    bool operator==(const PackedTexts&) const = default;

private:
    quint32 begin(std::size_t i) const { return i == 0 ? 0 : m_ends[i - 1]; }

    QByteArray m_utf8;
    std::array<quint32, N> m_ends{};
    quint32 m_present = 0;
};

}  // namespace velto
