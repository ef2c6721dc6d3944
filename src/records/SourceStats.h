// How many titles a source holds in the profile's catalogue, in all and by kind.
#pragma once

#include <QJsonObject>
#include <QMetaType>

namespace velto {

class SourceStats {
    Q_GADGET
    Q_PROPERTY(int total READ totalValue CONSTANT)
    Q_PROPERTY(int movies READ moviesValue CONSTANT)
    Q_PROPERTY(int series READ seriesValue CONSTANT)
    Q_PROPERTY(int live READ liveValue CONSTANT)

public:
    SourceStats() = default;

    // Each count is 0 when missing or null; a value of another type fails the reply.
    static SourceStats fromJson(const QJsonObject& json);

    qint64 total() const { return m_total; }
    qint64 movies() const { return m_movies; }
    qint64 series() const { return m_series; }
    qint64 live() const { return m_live; }

    bool operator==(const SourceStats&) const = default;

private:
    int totalValue() const { return int(m_total); }
    int moviesValue() const { return int(m_movies); }
    int seriesValue() const { return int(m_series); }
    int liveValue() const { return int(m_live); }

    qint64 m_total = 0;
    qint64 m_movies = 0;
    qint64 m_series = 0;
    qint64 m_live = 0;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::SourceStats)
