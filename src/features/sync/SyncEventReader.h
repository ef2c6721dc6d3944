// Reads the server-sent events of a synchronisation reply as they arrive: blocks separated by an
// empty line ("\n\n"), each with an "event: " and a "data: " line (the last of each kind counts);
// blocks without data are skipped. The stream is cut into blocks as bytes and each whole block is
// decoded on its own, so a character split between two chunks is read whole and the blocks read
// the same wherever the stream was cut (the decoder of Qt 6.4 loses replacement characters
// when an ill-formed sequence spans two chunks). The synchronisation takes items (next): the data
// one JSON object, "progress", "result" and "error" become SyncProgress items and other events
// are skipped. A reader that acts on the event names alone (the onboarding's first
// synchronisation) takes the blocks as they came (nextEvent), which no block's data can fail.
//
// Each chunk is searched once: the reader keeps how far it looked for the end of the block it is
// in, so a stream without block ends costs its length, not its square. A block that runs past
// kMaxBlockLength bytes without its end fails the reading, whichever way it is read.
#pragma once

#include "records/SyncProgress.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace velto {

// One block with data, unread: its event's name (empty when it names none) and its data text.
struct SyncEvent {
    QString name;
    QString data;
    bool operator==(const SyncEvent&) const = default;
};

class SyncEventReader {
public:
    // Far above any event the backend sends (a few hundred bytes): only a broken or hostile
    // stream reaches it.
    static constexpr qsizetype kMaxBlockLength = 4 << 20;

    // Adds a chunk of the body.
    void feed(const QByteArray& chunk);
    // The next complete block with data; none until more bytes arrive. Ill-formed UTF-8 reads
    // as replacement characters here. Throws a FormatError once the block being read has grown
    // past kMaxBlockLength.
    std::optional<SyncEvent> nextEvent();
    // The item of the next complete block that makes one; none until more bytes arrive. Throws
    // a FormatError for a block that holds ill-formed UTF-8, for data that is not a JSON object
    // or a member of the wrong type (the items before it have been taken by then), and as
    // nextEvent does for an endless block.
    std::optional<SyncProgress> next();

private:
    // The bytes of the next complete block, valid until the reader is used again.
    std::optional<QByteArrayView> nextBlock();
    static std::optional<SyncEvent> eventOf(QStringView block);
    static std::optional<SyncProgress> itemOf(const SyncEvent& event);

    QByteArray m_buffer;
    // Where the block being read starts, and where the search for its end goes on.
    qsizetype m_blockStart = 0;
    qsizetype m_searchFrom = 0;
};

}  // namespace velto
