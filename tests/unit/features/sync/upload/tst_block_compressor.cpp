// The upload's compression: each block's input, gathered from its cursor in the part's segments,
// is the 32 KiB before it and the block; parts compressed block by block (compressors taking
// turns, as threads do) and framed as one gzip member inflate back to the document, whatever the
// blocks' sizes against the dictionary and wherever a segment or its comma meets a block's edge;
// each block but the last ends on a sync flush; and a block primed with the whole window costs
// little when it repeats the bytes before it.
#include "features/sync/upload/BlockCompressor.h"
#include "features/sync/upload/DocumentPart.h"
#include "features/sync/upload/GzipMember.h"
#include "support/ReferenceUpload.h"
#include "support/TestMain.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velto;
using namespace velto::upload;

namespace {

enum class Texture { Items, Random, CommaAtBlockEnd };

// Parts of segments that point into `texts`, and the bytes they stand for.
struct Document {
    std::deque<std::string> texts;
    std::deque<DocumentPart> parts;
    std::vector<QByteArray> partBytes;

    DocumentPart& addPart()
    {
        partBytes.emplace_back();
        return parts.emplace_back();
    }
    void add(std::string text, bool comma)
    {
        const std::string& kept = texts.emplace_back(std::move(text));
        parts.back().add(kept.data(), kept.size(), comma);
        partBytes.back().append(kept.data(), qsizetype(kept.size()));
        if (comma)
            partBytes.back().append(',');
    }
    QByteArray bytes() const
    {
        QByteArray all;
        for (const QByteArray& part : partBytes)
            all += part;
        return all;
    }
};

Document documentOf(Texture texture, int parts, size_t partSize, size_t blockSize)
{
    Document document;
    std::mt19937 random(11);
    int n = 0;
    // Text like a stream list's, whose runs recur across blocks.
    const auto item = [&] {
        ++n;
        return "{\"num\":" + std::to_string(n) + ",\"name\":\"Film " + std::to_string(random() % 5000) + "\",\"category_id\":\"" +
               std::to_string(random() % 12) + "\"}";
    };
    for (int p = 0; p < parts; ++p) {
        const DocumentPart& part = document.addPart();
        while (part.size() < partSize) {
            switch (texture) {
            case Texture::Items: {
                const std::string text = item();
                document.add(text, part.size() + text.size() < partSize);
                break;
            }
            case Texture::Random: {
                std::string bytes(1 + random() % 3000, '\0');
                for (char& c : bytes)
                    c = char(random());
                document.add(std::move(bytes), random() % 2 == 0);
                break;
            }
            case Texture::CommaAtBlockEnd: {
                std::string text;
                while (text.size() < blockSize - 1)
                    text += item();
                text.resize(blockSize - 1);
                document.add(std::move(text), true);
                break;
            }
            }
        }
    }
    return document;
}

// A block of a part: where its cursor stands, its bytes [start, end), and whether it ends the document.
struct Block {
    size_t part;
    Cursor cursor;
    uint64_t start;
    uint64_t end;
    bool last;
};

std::vector<Block> blocksOf(const Document& document, size_t blockSize)
{
    std::vector<Block> blocks;
    for (size_t p = 0; p < document.parts.size(); ++p) {
        const DocumentPart& part = document.parts[p];
        const size_t count = size_t((part.size() + blockSize - 1) / blockSize);
        const std::vector<Cursor> cursors = part.blockCursors(count, blockSize, BlockCompressor::kDictionary);
        for (size_t b = 0; b < count; ++b) {
            const uint64_t start = uint64_t(b) * blockSize;
            blocks.push_back({p, cursors[b], start, std::min<uint64_t>(start + blockSize, part.size()),
                              p + 1 == document.parts.size() && b + 1 == count});
        }
    }
    return blocks;
}

struct Compressed {
    QByteArray member;
    std::vector<QByteArray> blocks;
};

Compressed compress(const Document& document, size_t blockSize)
{
    BlockCompressor compressors[2];
    const size_t slotSize = BlockCompressor::slotSize(blockSize);
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<CompressedBlock> blocks;
    for (const Block& b : blocksOf(document, blockSize)) {
        char* slot = buffers.emplace_back(new char[slotSize]).get();
        BlockCompressor& compressor = compressors[blocks.size() % 2];
        compressor.compress(document.parts[b.part], b.cursor, b.start, b.end, b.last, slot, slotSize, blocks.emplace_back());
    }
    GzipMember member;
    for (CompressedBlock& block : blocks)
        member.place(block);
    Compressed out;
    out.member = QByteArray(qsizetype(member.size()), Qt::Uninitialized);
    member.writeFrame(out.member.data());
    for (size_t b = 0; b < blocks.size(); ++b) {
        const CompressedBlock& block = blocks[b];
        const QByteArray bytes(block.spill.empty() ? buffers[b].get() : block.spill.data(), qsizetype(block.size));
        std::memcpy(out.member.data() + block.offset, bytes.constData(), size_t(bytes.size()));
        out.blocks.push_back(bytes);
    }
    return out;
}

}  // namespace

class TestBlockCompressor : public QObject {
    Q_OBJECT

private slots:
    void inflatesBackToTheDocument_data()
    {
        QTest::addColumn<int>("texture");
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("partSize");
        QTest::addColumn<int>("blockSize");
        const auto items = int(Texture::Items);
        QTest::newRow("one block, shorter than the dictionary") << items << 1 << 5000 << (1 << 20);
        QTest::newRow("blocks smaller than the dictionary: it spans several") << items << 1 << 200 * 1024 << 1024;
        QTest::newRow("blocks larger than the dictionary, one cut short") << items << 1 << 300 * 1024 << 100 * 1024 + 7;
        QTest::newRow("three parts, each begun without a dictionary") << items << 3 << 90 * 1024 << 16 * 1024 + 3;
        QTest::newRow("bytes that do not shrink") << int(Texture::Random) << 2 << 200 * 1024 << 64 * 1024 + 3;
        QTest::newRow("a segment's comma ends every block") << int(Texture::CommaAtBlockEnd) << 1 << 100 * 1024 << 1024;
        QTest::newRow("a segment's comma ends every gathered run") << int(Texture::CommaAtBlockEnd) << 1 << 600 * 1024 << 64 * 1024;
        // 7 × 4681 = 32 KiB - 1: from the 8th block on, each block's dictionary begins on a comma.
        QTest::newRow("a segment's comma begins every dictionary") << int(Texture::CommaAtBlockEnd) << 1 << 100 * 1024 << 4681;
    }
    void inflatesBackToTheDocument()
    {
        QFETCH(int, texture);
        QFETCH(int, parts);
        QFETCH(int, partSize);
        QFETCH(int, blockSize);
        const Document document = documentOf(Texture(texture), parts, size_t(partSize), size_t(blockSize));

        // Each block's input, gathered from its cursor: the 32 KiB before it, then the block.
        std::vector<char> input;
        for (const Block& block : blocksOf(document, size_t(blockSize))) {
            const uint64_t from = block.start > BlockCompressor::kDictionary ? block.start - BlockCompressor::kDictionary : 0;
            input.assign(size_t(block.end - from), '\0');
            Cursor at = block.cursor;
            document.parts[block.part].gather(at, input.size(), input.data());
            QVERIFY2(QByteArray(input.data(), qsizetype(input.size())) ==
                         document.partBytes[block.part].mid(qsizetype(from), qsizetype(block.end - from)),
                     qPrintable(QStringLiteral("part %1, block at %2").arg(block.part).arg(block.start)));
        }

        const Compressed compressed = compress(document, size_t(blockSize));
        // Inflating checks the combined CRC and the length too.
        QByteArray inflated;
        try {
            inflated = test::gunzip(compressed.member);
        } catch (const std::runtime_error& e) {
            QFAIL(e.what());
        }
        const QByteArray bytes = document.bytes();
        QCOMPARE(inflated.size(), bytes.size());
        QVERIFY(inflated == bytes);
        // The next block starts on a byte: an empty stored block ends each one but the last.
        for (size_t b = 0; b + 1 < compressed.blocks.size(); ++b)
            QVERIFY2(compressed.blocks[b].endsWith(QByteArray("\x00\x00\xFF\xFF", 4)), qPrintable(QString::number(b)));
    }

    void aPrimedBlockCostsLittleWhenItRepeatsTheBytesBefore()
    {
        // Random bytes that do not shrink on their own, repeated every 30 KiB: only a dictionary
        // of nearly the whole window reaches back to the repeated bytes.
        const size_t blockSize = 10 * 1024;
        std::mt19937 random(5);
        std::string chunk(3 * blockSize, '\0');
        for (char& c : chunk)
            c = char(random());
        Document document;
        document.addPart();
        for (int i = 0; i < 4; ++i)
            document.add(chunk, false);
        const Compressed compressed = compress(document, blockSize);
        QVERIFY(test::gunzip(compressed.member) == document.bytes());
        QCOMPARE(compressed.blocks.size(), size_t(12));
        for (size_t b = 0; b < compressed.blocks.size(); ++b) {
            const size_t size = size_t(compressed.blocks[b].size());
            QVERIFY2(b < 3 ? size > blockSize * 9 / 10 : size < blockSize / 20,
                     qPrintable(QStringLiteral("block %1: %2 bytes").arg(b).arg(size)));
        }
    }
};

VELTO_CORE_TEST_MAIN(TestBlockCompressor)
#include "tst_block_compressor.moc"
