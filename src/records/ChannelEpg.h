// The guide excerpt a live channel carries: the programme on now and the ones that follow.
#pragma once

#include "records/EpgProgram.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QVariantList>
#include <optional>

namespace velto {

class ChannelEpg {
    Q_GADGET
    Q_PROPERTY(QVariant currentProgram READ currentProgramValue CONSTANT)
    Q_PROPERTY(QVariantList futurePrograms READ futureProgramsValue CONSTANT)

public:
    ChannelEpg() = default;
    ChannelEpg(std::optional<EpgProgram> currentProgram, QList<EpgProgram> futurePrograms)
        : m_currentProgram(std::move(currentProgram)), m_futurePrograms(std::move(futurePrograms)) {}

    // A "current_program" that is not an object gives none; list elements that are not objects
    // are skipped, but a malformed programme object fails the whole record.
    static ChannelEpg fromJson(const QJsonObject& json);

    const std::optional<EpgProgram>& currentProgram() const { return m_currentProgram; }
    const QList<EpgProgram>& futurePrograms() const { return m_futurePrograms; }

    bool operator==(const ChannelEpg&) const = default;

private:
    QVariant currentProgramValue() const { return toVariant(m_currentProgram); }
    QVariantList futureProgramsValue() const { return toVariant(m_futurePrograms).toList(); }

    std::optional<EpgProgram> m_currentProgram;
    QList<EpgProgram> m_futurePrograms;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::ChannelEpg)
