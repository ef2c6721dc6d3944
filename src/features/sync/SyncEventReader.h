// Reads the server-sent events of a synchronisation reply as they arrive: blocks separated by an
// empty line ("\n\n"), each with an "event: " and a "data: " line (the last of each kind counts),
// the data one JSON object. "progress", "result" and "error" become SyncProgress items; other
// events and blocks without data are skipped. One UTF-8 decoder serves the whole stream, so a
// character split between two chunks is read whole.
#pragma once

#include "records/SyncProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <vector>

namespace velto {

class SyncEventReader {
public:
    // Adds a chunk of the body. Throws a FormatError for ill-formed UTF-8.
    void feed(const QByteArray& chunk);
    // The item of the next complete block that makes one; none until more text arrives. Throws a
    // FormatError for data that is not a JSON object or a member of the wrong type (the items
    // before it have been taken by then).
    std::optional<SyncProgress> next();

private:
    std::optional<SyncProgress> readBlock(const QString& block) const;

    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_buffer;
};

}  // namespace velto
