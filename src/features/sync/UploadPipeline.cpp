#include "features/sync/UploadPipeline.h"

#include "base/JsonReader.h"
#include "features/sync/upload/BlockCompressor.h"
#include "features/sync/upload/DocumentPart.h"
#include "features/sync/upload/GzipMember.h"
#include "features/sync/upload/ListReader.h"
#include "features/sync/upload/TaskPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velto {

using namespace upload;

namespace {

struct StreamList {
    // A deque: the walk adds pieces while others are being read, and those must not move.
    std::deque<Piece> pieces;
    // The pieces being read, and the walk itself: the last one done groups the list.
    std::atomic<int> pending{1};
    // The walk's own failure, which comes after those of the pieces it cut.
    std::exception_ptr error;
};

// One of the three parts of the document that compress on their own: a category list and its
// grouped stream list (the last part also ends the document).
struct Section {
    const char* label = "";  // the list's action, for messages
    const char* lead = "";
    const char* middle = "";
    const char* tail = "";
    bool last = false;
    size_t indexWindow = 0;
    QByteArray categories;
    QByteArray streams;
    StreamList list;

    DocumentPart document;
    std::vector<CompressedBlock> blocks;
    // Where each block's input (its dictionary first) begins.
    std::vector<Cursor> cursors;
    // One slot per block, made at once: compressing allocates nothing (allocations from many
    // threads would queue on the process's memory map).
    std::unique_ptr<char[]> packed;
    size_t slot = 0;
    std::atomic<int> remaining{0};
    std::exception_ptr error;
    // The stream list was read and grouped without a fault.
    bool read = false;

    // A list that was not read keeps its body: a failed upload reads it again (throwListFailure).
    void release()
    {
        categories = QByteArray();
        if (read)
            streams = QByteArray();
        document.clear();
        std::vector<Cursor>().swap(cursors);
        list.pieces.clear();
    }
};

struct Pipeline {
    TaskPool pool;
    int threads = 1;
    size_t blockSize = 0;
    size_t pieceSize = 0;
    Section* sections = nullptr;  // the three parts, in the document's order
    std::atomic<int> unfinished{3};
    QByteArray upload;
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::exception_ptr error;  // one of no part: writing the upload

    // The part's first error (or the pipeline's); every task still to start is skipped.
    void fail(Section* section, std::exception_ptr thrown)
    {
        std::lock_guard lock(errorMutex);
        std::exception_ptr& slot = section ? section->error : error;
        if (!slot)
            slot = std::move(thrown);
        failed = true;
    }
};

// The category list as received, or an empty list when the reply is not a JSON list.
void addCategories(Section& section, TokenIndex& index)
{
    if (const auto text = categoryListText(section.categories, section.indexWindow, index))
        section.document.add(text->data(), text->size());
    else
        section.document.add("[]");
}

void pieceDone(Pipeline& pipeline, Section& section);

// The stream list cut into pieces, each read by whichever thread is free while the walk goes on.
void walkStreams(Pipeline& pipeline, Section& section, TokenIndex& index)
{
    StreamList& list = section.list;
    try {
        cutStreamList(section.streams.constData(), size_t(section.streams.size()), section.indexWindow, pipeline.pieceSize, index,
                      [&](size_t begin, size_t end, bool first, bool last) {
                          Piece& piece = list.pieces.emplace_back();
                          piece.begin = begin;
                          piece.end = end;
                          piece.first = first;
                          piece.last = last;
                          ++list.pending;
                          pipeline.pool.add(
                              [&pipeline, &section, &piece](Worker& worker) {
                                  if (!pipeline.failed)
                                      readPiece(section.streams.constData(), section.indexWindow, piece, worker.index);
                                  pieceDone(pipeline, section);
                              },
                              TaskPool::Kind::Read);
                      });
    } catch (const Malformed&) {
        list.error = std::current_exception();
    }
}

// The first failure of a stream list, in the list's order, as the error the caller sees.
[[noreturn]] void throwListError(const Section& section, const std::exception_ptr& error, uint32_t itemsBefore)
{
    try {
        std::rethrow_exception(error);
    } catch (const Malformed& e) {
        throw FormatError(QStringLiteral("The provider's %1 reply is not valid JSON: %2").arg(QLatin1String(section.label), e.why));
    } catch (const NotAnObject& e) {
        throw FormatError(QStringLiteral("The provider's %1 list holds an item that is not an object (item %2)")
                              .arg(QLatin1String(section.label))
                              .arg(itemsBefore + e.item));
    }
}

// The items of the read stream list grouped by their category, as segments that point into the
// body (or the pieces' repaired copies).
void addGroupedStreams(Section& section)
{
    StreamList& list = section.list;
    uint32_t itemsBefore = 0;
    for (const Piece& piece : list.pieces) {
        if (piece.error)
            throwListError(section, piece.error, itemsBefore);
        itemsBefore += piece.itemCount;
    }
    if (list.error)
        throwListError(section, list.error, itemsBefore);
    section.document.addGrouped(list.pieces);
}

// Once every part is compressed: one gzip member, the blocks copied into it side by side.
void writeUpload(Pipeline& pipeline)
{
    GzipMember member;
    for (int s = 0; s < 3; ++s)
        for (auto& block : pipeline.sections[s].blocks)
            member.place(block);
    pipeline.upload = QByteArray(qsizetype(member.size()), Qt::Uninitialized);
    char* target = pipeline.upload.data();
    member.writeFrame(target);
    for (int s = 0; s < 3; ++s) {
        Section& section = pipeline.sections[s];
        for (size_t b = 0; b < section.blocks.size(); ++b) {
            pipeline.pool.add(
                [target, &section, b](Worker&) {
                    const CompressedBlock& block = section.blocks[b];
                    const char* from = block.spill.empty() ? section.packed.get() + b * section.slot : block.spill.data();
                    std::memcpy(target + block.offset, from, block.size);
                },
                TaskPool::Kind::Compress);
        }
    }
}

void sectionDone(Pipeline& pipeline)
{
    if (--pipeline.unfinished != 0 || pipeline.failed)
        return;
    try {
        writeUpload(pipeline);
    } catch (...) {
        pipeline.fail(nullptr, std::current_exception());
    }
}

// The part's blocks, queued to compress side by side.
void queueBlocks(Pipeline& pipeline, Section& section)
{
    const size_t blockSize = pipeline.blockSize;
    const uint64_t size = section.document.size();
    const size_t count = size_t((size + blockSize - 1) / blockSize);
    section.blocks.resize(count);
    section.cursors = section.document.blockCursors(count, blockSize, BlockCompressor::kDictionary);
    section.slot = BlockCompressor::slotSize(blockSize);
    section.packed.reset(new char[count * section.slot]);
    section.remaining = int(count);
    for (size_t b = 0; b < count; ++b) {
        pipeline.pool.add(
            [&pipeline, &section, b, count, size](Worker& worker) {
                if (!pipeline.failed) {
                    try {
                        const uint64_t start = uint64_t(b) * pipeline.blockSize;
                        const uint64_t end = std::min<uint64_t>(start + pipeline.blockSize, size);
                        worker.compressor.compress(section.document, section.cursors[b], start, end, section.last && b + 1 == count,
                                                   section.packed.get() + b * section.slot, section.slot, section.blocks[b]);
                    } catch (...) {
                        pipeline.fail(&section, std::current_exception());
                    }
                }
                if (--section.remaining == 0) {
                    section.release();  // its bodies are no longer needed
                    sectionDone(pipeline);
                }
            },
            TaskPool::Kind::Compress);
    }
}

// Once the stream list is read: the part's document, then its blocks.
void finishSection(Pipeline& pipeline, Section& section)
{
    if (!pipeline.failed) {
        try {
            addGroupedStreams(section);
            section.read = true;
            if (*section.tail)
                section.document.add(section.tail);
            queueBlocks(pipeline, section);
            return;
        } catch (...) {
            pipeline.fail(&section, std::current_exception());
        }
    }
    section.release();
    sectionDone(pipeline);
}

void pieceDone(Pipeline& pipeline, Section& section)
{
    if (--section.list.pending == 0)
        finishSection(pipeline, section);
}

// The failure of a stream list that was not read, read again alone on this thread as one piece
// over windows of one size: what the caller is told depends on the list alone, not on the
// threads, pieces and windows that met the fault first (a list's later pieces and the other
// lists are left unread once one fails). Throws nothing for a list without a fault.
void throwListFailure(const Section& section)
{
    constexpr size_t kWindow = 64 * 1024;
    const char* data = section.streams.constData();
    const size_t size = size_t(section.streams.size());
    TokenIndex index;
    Piece whole;
    bool cut = false;
    try {
        cutStreamList(data, size, kWindow, size + 1, index, [&](size_t begin, size_t end, bool first, bool last) {
            whole.begin = begin;
            whole.end = end;
            whole.first = first;
            whole.last = last;
            cut = true;
        });
    } catch (const Malformed&) {
        throwListError(section, std::current_exception(), 0);
    }
    if (!cut)
        return;
    readPiece(data, kWindow, whole, index);
    if (whole.error)
        throwListError(section, whole.error, 0);
}

void startSection(Pipeline& pipeline, Section& section, Worker& worker)
{
    try {
        section.document.add(section.lead);
        addCategories(section, worker.index);
        section.document.add(section.middle);
        walkStreams(pipeline, section, worker.index);
    } catch (...) {
        pipeline.fail(&section, std::current_exception());
    }
    pieceDone(pipeline, section);  // the walk's own count
}

}  // namespace

QByteArray buildXtreamUpload(XtreamListBodies lists, UploadPipelineOptions options)
{
    Pipeline pipeline;
    pipeline.threads = options.threads > 0 ? options.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    pipeline.blockSize = size_t(std::max<qsizetype>(options.blockSize, 1024));
    pipeline.pieceSize = size_t(std::max<qsizetype>(options.pieceSize, 1));

    Section sections[3];
    for (Section& section : sections)
        section.indexWindow = size_t(std::max<qsizetype>(options.indexWindow, 256));
    sections[0].label = "get_vod_streams";
    sections[0].lead = "{\"vod_categories\":";
    sections[0].middle = ",\"vod_streams\":";
    sections[0].categories = std::move(lists.vodCategories);
    sections[0].streams = std::move(lists.vodStreams);
    sections[1].label = "get_series";
    sections[1].lead = ",\"series_categories\":";
    sections[1].middle = ",\"series_list\":";
    sections[1].categories = std::move(lists.seriesCategories);
    sections[1].streams = std::move(lists.seriesList);
    sections[2].label = "get_live_streams";
    sections[2].lead = ",\"live_categories\":";
    sections[2].middle = ",\"live_streams\":";
    sections[2].tail = lists.supportsHls ? ",\"supports_hls\":true}" : ",\"supports_hls\":false}";
    sections[2].last = true;
    sections[2].categories = std::move(lists.liveCategories);
    sections[2].streams = std::move(lists.liveStreams);

    // The largest list first: the others are read and compressed while it is walked.
    pipeline.sections = sections;
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return sections[a].streams.size() > sections[b].streams.size(); });
    for (int s : order)
        pipeline.pool.add([&pipeline, &section = sections[s]](Worker& worker) { startSection(pipeline, section, worker); },
                          TaskPool::Kind::Read);
    pipeline.pool.run(pipeline.threads);

    // The first list in the document's order that fails names the failure.
    if (pipeline.failed)
        for (const Section& section : sections)
            if (!section.read)
                throwListFailure(section);
    for (const Section& section : sections)
        if (section.error)
            std::rethrow_exception(section.error);
    if (pipeline.error)
        std::rethrow_exception(pipeline.error);
    return pipeline.upload;
}

}  // namespace velto
