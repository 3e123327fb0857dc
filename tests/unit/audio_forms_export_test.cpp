// Audio tracks exported to their codecs' own files, end to end on built
// files: Opus in Ogg, ALAC in CAF, WavPack and TTA with their headers put
// back, the raw E-AC-3/DTS/TrueHD streams; what each makes of damaged input,
// and which types these tracks offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/generated/element_ids.h"
#include "export/caf_writer.h"
#include "export/export_dispatch.h"
#include "export/ogg_stream.h"
#include "export/opus_writer.h"
#include "export/tta_writer.h"
#include "reader/open_file.h"
#include "support/export_helpers.h"
#include "support/ogg_pages.h"
#include "support/scan_helpers.h"

namespace quillon::test {
namespace {

ByteVec Cluster(uint64_t time, const std::vector<ByteVec>& blocks) {
    std::vector<ByteVec> children = {Uint(kTimeCode, time)};
    children.insert(children.end(), blocks.begin(), blocks.end());
    return MasterOf(kCluster, children);
}
ByteVec Audio(double hz, uint64_t channels, uint64_t bitDepth = 0) {
    if (!bitDepth) return Master(kAudio, {Float(kSamplingFrequency, hz), Uint(kChannels, channels)});
    return Master(kAudio, {Float(kSamplingFrequency, hz), Uint(kChannels, channels), Uint(kBitDepth, bitDepth)});
}
ByteVec Le(uint64_t value, int bytes) {
    ByteVec out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}
ByteVec Be(uint64_t value, int bytes) {
    ByteVec out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}
uint64_t LeAt(const ByteVec& b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
    return v;
}
uint64_t BeAt(const ByteVec& b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | b.at(at + i);
    return v;
}
ByteVec Slice(const ByteVec& b, size_t at, size_t size) { return ByteVec(b.begin() + at, b.begin() + at + size); }
ByteVec Text(const std::string& text) { return ByteVec(text.begin(), text.end()); }

// A single-track audio file: track 1 of `codec` with these children, and the clusters.
ByteVec AudioFile(const std::string& codec, const std::vector<ByteVec>& entry, const std::vector<ByteVec>& clusters,
                  const std::vector<ByteVec>& info = {Uint(kTimecodeScale, 1000000)}) {
    std::vector<ByteVec> children = {InfoMaster(info), Master(kTracks, {TrackEntry(1, 2, codec, entry)})};
    children.insert(children.end(), clusters.begin(), clusters.end());
    return MatroskaFile(children);
}

void ExpectRefused(const ByteVec& file, ExportType type, const std::string& message, const std::string& why) {
    Exported e;
    Export(file, type, e);
    EXPECT_EQ(e.outcome, SaveOutcome::NothingWritten) << why;
    EXPECT_FALSE(e.written) << why;
    EXPECT_TRUE(e.Told(message)) << why;
}

// ------------------------------------------------------------------ Ogg Opus

// The packets of the pages in order, each with the granule of the page it ends on.
std::vector<std::pair<ByteVec, int64_t>> Packets(const std::vector<OggPage>& pages) {
    std::vector<std::pair<ByteVec, int64_t>> packets;
    ByteVec packet;
    for (const OggPage& p : pages) {
        size_t at = 0;
        for (uint8_t v : p.lacing) {
            packet.insert(packet.end(), p.data.begin() + at, p.data.begin() + at + v);
            at += v;
            if (v < 255) packets.emplace_back(std::move(packet), p.granule), packet.clear();
        }
    }
    return packets;
}

ByteVec OpusHead(uint8_t channels = 2, uint16_t preSkip = 312) {
    return Joined({Text("OpusHead"), {1, channels}, Le(preSkip, 2), Le(48000, 4), Le(0, 2), {0}});
}
// A packet of `size` bytes with this TOC byte (and frame count byte).
ByteVec OpusPacket(std::initializer_list<uint8_t> head, size_t size, uint8_t seed) {
    ByteVec p(head);
    const ByteVec rest = Numbered(size - p.size(), seed);
    p.insert(p.end(), rest.begin(), rest.end());
    return p;
}
ByteVec Padded(int16_t tc, const ByteVec& frame, int64_t discardNs) {
    return Master(kBlockGroup, {Element(kBlock, BlockPayload(1, tc, 0x00, frame)), Int(kDiscardPadding, discardNs)});
}

TEST(ExportOpus, HeadersThenPacketsWithGranulesLessTheDiscardedPadding) {
    const ByteVec celt20 = OpusPacket({0xFC}, 120, 1);          // CELT 20 ms, one frame: 960
    const ByteVec silk40x2 = OpusPacket({0x11}, 90, 2);         // SILK 40 ms, two frames: 3840
    const ByteVec celt5x3 = OpusPacket({0xCB, 0x03}, 60, 3);    // CELT 5 ms, three frames (code 3): 720
    const ByteVec last = OpusPacket({0xFC}, 100, 4);
    const ByteVec file = AudioFile("A_OPUS", {Binary(kCodecPrivate, OpusHead()), Uint(kCodecDelay, 6500000), Audio(48000, 2)},
                                   {Cluster(0, {SimpleBlock(1, 0, 0x80, celt20), SimpleBlock(1, 20, 0x80, silk40x2),
                                                SimpleBlock(1, 100, 0x80, celt5x3), Padded(115, last, 13500000)})});
    Exported e;
    Export(file, ExportType::Opus, e);
    ASSERT_EQ(e.outcome, SaveOutcome::Written);
    const std::vector<OggPage> pages = ReadOggPages(e.bytes);
    ASSERT_EQ(pages.size(), 3u);  // OpusHead, OpusTags, and the four small packets on one last page
    EXPECT_EQ(pages[0].flags, 0x02);
    EXPECT_TRUE(pages[0].data == OpusHead());
    EXPECT_EQ(pages[0].granule, 0);
    EXPECT_TRUE(Slice(pages[1].data, 0, 8) == Text("OpusTags"));
    const uint64_t vendor = LeAt(pages[1].data, 8, 4);
    EXPECT_EQ(pages[1].data.size(), 8 + 4 + vendor + 4);  // the vendor string, then no comments
    EXPECT_EQ(LeAt(pages[1].data, 12 + vendor, 4), 0u);
    EXPECT_EQ(pages[1].granule, 0);
    EXPECT_EQ(pages[2].flags, 0x04);
    // The pre-skip is in the count (the first packet's samples are all
    // counted); 13.5 ms of padding are 648 samples off the end.
    EXPECT_EQ(pages[2].granule, 960 + 3840 + 720 + 960 - 648);
    const auto packets = Packets(pages);
    ASSERT_EQ(packets.size(), 6u);
    EXPECT_TRUE(packets[2].first == celt20);
    EXPECT_TRUE(packets[3].first == silk40x2);
    EXPECT_TRUE(packets[4].first == celt5x3);
    EXPECT_TRUE(packets[5].first == last);
}

TEST(ExportOpus, PacketLengthsFromTheTocByte) {
    const struct {
        ByteVec packet;
        int samples;  // -1: no length
        const char* why;
    } cases[] = {
        {{0x00}, 480, "SILK narrowband 10 ms"},
        {{0x18}, 2880, "SILK 60 ms"},
        {{0x68}, 960, "hybrid 20 ms"},
        {{0x60}, 480, "hybrid 10 ms"},
        {{0x80}, 120, "CELT 2.5 ms"},
        {{0xFD, 0, 0}, 1920, "two frames of the same size"},
        {{0xFE}, 1920, "two frames of different sizes"},
        {{0xFB, 0x06}, 5760, "six frames of 20 ms: 120 ms, the longest a packet may be"},
        {{0xFB, 0x47}, -1, "seven frames of 20 ms (and the padding bit): longer than 120 ms"},
        {{0x83, 0x00}, -1, "a frame count of 0"},
        {{0xFB}, -1, "code 3 without its frame count byte"},
        {{}, -1, "empty"},
    };
    for (const auto& c : cases) {
        const auto samples = OpusPacketSamples(c.packet);
        EXPECT_EQ(samples ? static_cast<int>(*samples) : -1, c.samples) << c.why;
    }
}

TEST(ExportOpus, PacketsWithoutALengthAreLeftOutAndCounted) {
    const ByteVec good = OpusPacket({0xFC}, 50, 1);
    const ByteVec file = AudioFile("A_OPUS", {Binary(kCodecPrivate, OpusHead()), Audio(48000, 2)},
                                   {Cluster(0, {SimpleBlock(1, 0, 0x80, good), SimpleBlock(1, 20, 0x80, {}),
                                                SimpleBlock(1, 40, 0x80, {0xFB}), SimpleBlock(1, 60, 0x80, good)})});
    Exported e;
    Export(file, ExportType::Opus, e);
    ASSERT_EQ(e.outcome, SaveOutcome::WrittenWithWarnings);
    EXPECT_TRUE(e.host.HasLine("• пакетов Opus, чья длина не читается (пустых или повреждённых, не записаны): 2"));
    const std::vector<OggPage> pages = ReadOggPages(e.bytes);
    const auto packets = Packets(pages);
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(pages.back().granule, 2 * 960);  // the left-out packets add no time
}

TEST(ExportOpus, AnOpusHeadThatIsNotWholeIsRefused) {
    const std::string message = "В CodecPrivate дорожки нет целого заголовка OpusHead. Экспорт прерван.";
    ByteVec family1 = OpusHead(6);
    family1.back() = 1;  // channel mapping family 1 asks for 2 + 6 more bytes
    ByteVec wrongMagic = OpusHead();
    wrongMagic[4] = 'X';
    ByteVec version1 = OpusHead();
    version1[8] = 0x10;
    const struct {
        ByteVec head;
        const char* why;
    } cases[] = {
        {Slice(OpusHead(), 0, 18), "one byte short"},
        {family1, "family 1 without its stream counts and mapping"},
        {wrongMagic, "not an OpusHead"},
        {version1, "a version this reader does not know"},
        {{}, "no CodecPrivate"},
    };
    for (const auto& c : cases) {
        const ByteVec file = AudioFile("A_OPUS", {Binary(kCodecPrivate, c.head), Audio(48000, 2)},
                                       {Cluster(0, {SimpleBlock(1, 0, 0x80, OpusPacket({0xFC}, 40, 1))})});
        ExpectRefused(file, ExportType::Opus, message, c.why);
    }
    ByteVec whole = family1;
    whole.insert(whole.end(), {4, 2, 0, 4, 1, 2, 3, 5});
    EXPECT_TRUE(IsWholeOpusHead(whole));
}

// libogg's pageout: a page closes at the first packet end after at least
// four packets and more than 4096 bytes, once more of the stream follows,
// or at 255 lacing values.
TEST(OggStream, FullPagesCloseAsLiboggClosesThem) {
    const struct {
        size_t packets;
        size_t size;
        std::vector<size_t> pageValues;  // lacing values of the pages written before the end
        const char* why;
    } cases[] = {
        {6, 1000, {5 * 4}, "5000 bytes after the fifth packet (4 values each), and the sixth follows"},
        {5, 1000, {}, "the fifth packet is the last one queued: nothing follows it yet"},
        {5, 5000, {4 * 20}, "big packets: not before four of them"},
        {300, 1, {255}, "tiny packets: 255 lacing values"},
        {3, 20000, {}, "three packets of 79 values each: 237 values, fewer than four packets"},
        {4, 20000, {255}, "the fourth packet crosses 255 values: the page closes inside it"},
    };
    for (const auto& c : cases) {
        OggStream stream(9);
        std::vector<uint8_t> out;
        stream.AddPacket(std::vector<uint8_t>(19, 1), 0);
        stream.PageOut(out);
        const size_t headerBytes = out.size();
        for (size_t k = 0; k < c.packets; ++k) {
            stream.AddPacket(std::vector<uint8_t>(c.size, static_cast<uint8_t>(k)), static_cast<int64_t>(k + 1));
            stream.PageOutFull(out);
        }
        std::vector<size_t> values;
        for (const OggPage& p : ReadOggPages(ByteVec(out.begin() + static_cast<std::ptrdiff_t>(headerBytes), out.end())))
            values.push_back(p.lacing.size());
        EXPECT_EQ(values, c.pageValues) << c.why;
    }
}

// ---------------------------------------------------------------------- CAF

ByteVec AlacConfig(uint8_t channels = 2, uint32_t frameLength = 4096) {
    return Joined({Be(frameLength, 4), {0, 16, 40, 10, 14, channels}, Be(255, 2), Be(0, 4), Be(0, 4), Be(44100, 4)});
}

struct Chunk {
    std::string type;
    size_t at;  // of its data
    ByteVec data;
};

// The chunks after the 8-byte file header; every one, the data chunk too, has its size filled in.
std::vector<Chunk> Chunks(const ByteVec& caf) {
    EXPECT_TRUE(Slice(caf, 0, 8) == Joined({Text("caff"), {0, 1, 0, 0}}));
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= caf.size()) {
        const uint64_t size = BeAt(caf, at + 4, 8);
        const size_t data = at + 12;
        if (size > caf.size() - data) {
            ADD_FAILURE() << "chunk at " << at << " runs past the end";
            break;
        }
        chunks.push_back({std::string(caf.begin() + at, caf.begin() + at + 4), data, Slice(caf, data, size)});
        at = data + size;
    }
    EXPECT_EQ(at, caf.size());
    return chunks;
}

std::string Types(const std::vector<Chunk>& chunks) {
    std::string text;
    for (const Chunk& c : chunks) text += (text.empty() ? "" : " ") + c.type;
    return text;
}

ByteVec CafVarint(uint64_t value) {
    std::vector<uint8_t> out;
    AppendCafVarint(value, out);
    return out;
}

TEST(ExportCaf, VariableLengthIntegers) {
    const std::pair<uint64_t, ByteVec> cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {1572, {0x8C, 0x24}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [value, bytes] : cases) EXPECT_TRUE(CafVarint(value) == bytes) << value;
}

TEST(ExportCaf, DescriptionCookiePacketTableAndData) {
    const std::vector<ByteVec> frames = {Numbered(100, 1), Numbered(300, 2), Numbered(20000, 3), Numbered(128, 4)};
    const ByteVec file = AudioFile("A_ALAC", {Binary(kCodecPrivate, AlacConfig()), Audio(44100, 2)},
                                   {Cluster(0, {SimpleBlock(1, 0, 0x80, frames[0]), SimpleBlock(1, 93, 0x82,
                                                                                             XiphLaced({frames[1], frames[2]})),
                                                SimpleBlock(1, 279, 0x80, frames[3])})});
    Exported e;
    Export(file, ExportType::Caf, e);
    ASSERT_EQ(e.outcome, SaveOutcome::Written);
    const std::vector<Chunk> chunks = Chunks(e.bytes);
    ASSERT_EQ(Types(chunks), "desc kuki pakt free data");
    EXPECT_TRUE(chunks[0].data == Joined({Be(0x40E5888000000000, 8), Text("alac"), Be(0, 4), Be(0, 4), Be(4096, 4),
                                          Be(2, 4), Be(0, 4)}));  // 44100.0, 4096 frames a packet, 2 channels
    EXPECT_TRUE(chunks[1].data == Joined({Be(12, 4), Text("frmaalac"), Be(36, 4), Text("alac"), Be(0, 4), AlacConfig(),
                                          Be(8, 4), Be(0, 4)}));
    EXPECT_TRUE(chunks[2].data == Joined({Be(4, 8), Be(4 * 4096, 8), Be(0, 4), Be(0, 4), CafVarint(100),
                                          CafVarint(300), CafVarint(20000), CafVarint(128)}));
    // The room held before the data keeps its place: the data starts where it would with no table at all.
    EXPECT_EQ(chunks[4].at - 12, chunks[2].at - 12 + 12 + 16384);
    EXPECT_TRUE(chunks[3].data == ByteVec(chunks[3].data.size(), 0));
    EXPECT_TRUE(chunks[4].data == Joined({Be(1, 4), Joined(frames)}));  // edit count 1, the frames
}

TEST(ExportCaf, MoreThanTwoChannelsGetTheirLayout) {
    const ByteVec file = AudioFile("A_ALAC", {Binary(kCodecPrivate, AlacConfig(6)), Audio(48000, 6)},
                                   {Cluster(0, {SimpleBlock(1, 0, 0x80, Numbered(700, 1))})});
    Exported e;
    Export(file, ExportType::Caf, e);
    ASSERT_EQ(e.outcome, SaveOutcome::Written);
    const std::vector<Chunk> chunks = Chunks(e.bytes);
    ASSERT_EQ(Types(chunks), "desc kuki chan pakt free data");
    const uint64_t mpeg51D = 124 << 16 | 6;
    EXPECT_TRUE(Slice(chunks[1].data, 48, 24) == Joined({Be(24, 4), Text("chan"), Be(0, 4), Be(mpeg51D, 4), Be(0, 8)}));
    EXPECT_TRUE(Slice(chunks[1].data, 72, 8) == Joined({Be(8, 4), Be(0, 4)}));
    EXPECT_TRUE(chunks[2].data == Joined({Be(mpeg51D, 4), Be(0x3F, 4), Be(0, 4)}));  // L R C LFE Ls Rs
}

// The packet table goes into the room held for it when it fills it exactly
// or leaves room for a 'free' chunk's header and more; else behind the data.
TEST(ExportCaf, ThePacketTableFitsTheHeldRoomOrFollowsTheData) {
    // 16396 bytes of room; the table takes 36 bytes and 2 for each packet of 200 bytes.
    const struct {
        size_t packets;
        const char* layout;
    } cases[] = {
        {8180, "desc kuki pakt data"},       // the room exactly
        {8172, "desc kuki pakt free data"},  // 16 bytes left: a 'free' chunk of 4
        {8176, "desc kuki free data pakt"},  // 8 bytes left: too few for a 'free' chunk
        {8200, "desc kuki free data pakt"},  // more than the room
    };
    for (const auto& c : cases) {
        std::vector<ByteVec> clusters;
        for (size_t done = 0, k = 0; done < c.packets; ++k) {
            const size_t n = std::min<size_t>(c.packets - done, 200);
            clusters.push_back(Cluster(k * 900, {SimpleBlock(1, 0, 0x82, XiphLaced(std::vector<ByteVec>(n, Numbered(200, 9))))}));
            done += n;
        }
        const ByteVec file = AudioFile("A_ALAC", {Binary(kCodecPrivate, AlacConfig()), Audio(44100, 2)}, clusters);
        Exported e;
        Export(file, ExportType::Caf, e);
        ASSERT_EQ(e.outcome, SaveOutcome::Written) << c.packets;
        const std::vector<Chunk> chunks = Chunks(e.bytes);
        EXPECT_EQ(Types(chunks), c.layout) << c.packets;
        for (const Chunk& chunk : chunks) {
            if (chunk.type == "pakt") {
                EXPECT_EQ(BeAt(chunk.data, 0, 8), c.packets);
            }
            if (chunk.type == "data") {
                EXPECT_EQ(chunk.data.size(), 4 + 200 * c.packets);
            }
        }
    }
}

TEST(ExportCaf, ACodecPrivateThatIsNotAnAlacConfigurationIsRefused) {
    const std::string message = "CodecPrivate дорожки — не 24 байта настроек ALAC. Экспорт прерван.";
    ByteVec version1 = AlacConfig();
    version1[4] = 1;
    const struct {
        ByteVec config;
        const char* why;
    } cases[] = {
        {Slice(AlacConfig(), 0, 23), "a byte short"},
        {Joined({Be(36, 4), Text("alac"), Be(0, 4), AlacConfig()}), "the whole 'alac' atom, not its config"},
        {version1, "a compatible version other than 0"},
        {AlacConfig(0), "no channels"},
        {AlacConfig(9), "more channels than ALAC has"},
        {AlacConfig(2, 0), "frames of no length"},
        {{}, "no CodecPrivate"},
    };
    for (const auto& c : cases) {
        const ByteVec file = AudioFile("A_ALAC", {Binary(kCodecPrivate, c.config), Audio(44100, 2)},
                                       {Cluster(0, {SimpleBlock(1, 0, 0x80, Numbered(70, 1))})});
        ExpectRefused(file, ExportType::Caf, message, c.why);
    }
}

// ------------------------------------------------------------------ WavPack

struct WvBlock {
    uint32_t samples, flags, crc;
    ByteVec data;
};

// A stereo frame as Matroska keeps it: samples, flags, CRC, data.
ByteVec StereoFrame(const WvBlock& b) { return Joined({Le(b.samples, 4), Le(b.flags, 4), Le(b.crc, 4), b.data}); }
// A frame of more than two channels: the samples once, then each block as flags, CRC, size, data.
ByteVec MultiFrame(uint32_t samples, const std::vector<WvBlock>& blocks) {
    ByteVec frame = Le(samples, 4);
    for (const WvBlock& b : blocks) frame = Joined({frame, Le(b.flags, 4), Le(b.crc, 4), Le(b.data.size(), 4), b.data});
    return frame;
}

struct WvOut {
    ByteVec header;
    ByteVec data;
};
std::vector<WvOut> WvBlocks(const ByteVec& bytes) {
    std::vector<WvOut> blocks;
    size_t at = 0;
    while (at + 32 <= bytes.size()) {
        EXPECT_TRUE(Slice(bytes, at, 4) == Text("wvpk")) << at;
        const size_t size = LeAt(bytes, at + 4, 4) + 8;
        if (size < 32 || at + size > bytes.size()) break;
        blocks.push_back({Slice(bytes, at, 32), Slice(bytes, at + 32, size - 32)});
        at += size;
    }
    EXPECT_EQ(at, bytes.size());
    return blocks;
}
// The header a block should get back.
ByteVec WvHeader(size_t dataSize, uint32_t total, uint32_t index, uint32_t samples, uint32_t flags, uint32_t crc) {
    return Joined({Text("wvpk"), Le(dataSize + 24, 4), {0x10, 0x04, 0, 0}, Le(total, 4), Le(index, 4), Le(samples, 4),
                   Le(flags, 4), Le(crc, 4)});
}

ByteVec WavPackFile(uint64_t channels, const std::vector<ByteVec>& frames, const ByteVec& version = {0x10, 0x04}) {
    std::vector<ByteVec> blocks;
    for (size_t k = 0; k < frames.size(); ++k) blocks.push_back(SimpleBlock(1, static_cast<int16_t>(k * 100), 0x80, frames[k]));
    return AudioFile("A_WAVPACK4", {Binary(kCodecPrivate, version), Audio(44100, channels, 16)}, {Cluster(0, blocks)});
}

TEST(ExportWavPack, EachBlockGetsItsHeaderBack) {
    const WvBlock a{4410, 0x11223344, 0xAABBCCDD, Numbered(50, 1)}, b{4410, 0x11223345, 0x01020304, Numbered(70, 2)},
        c{1000, 0x11223346, 0x05060708, Numbered(30, 3)};
    Exported e;
    Export(WavPackFile(2, {StereoFrame(a), StereoFrame(b), StereoFrame(c)}), ExportType::WavPack, e);
    ASSERT_EQ(e.outcome, SaveOutcome::Written);
    const std::vector<WvOut> blocks = WvBlocks(e.bytes);
    ASSERT_EQ(blocks.size(), 3u);
    // Only the first header gets the total; the block index counts the samples before.
    EXPECT_TRUE(blocks[0].header == WvHeader(50, 9820, 0, 4410, a.flags, a.crc));
    EXPECT_TRUE(blocks[1].header == WvHeader(70, 0xFFFFFFFF, 4410, 4410, b.flags, b.crc));
    EXPECT_TRUE(blocks[2].header == WvHeader(30, 0xFFFFFFFF, 8820, 1000, c.flags, c.crc));
    EXPECT_TRUE(blocks[0].data == a.data);
    EXPECT_TRUE(blocks[2].data == c.data);
}

TEST(ExportWavPack, AFrameOfMoreThanTwoChannelsHoldsSeveralBlocks) {
    const std::vector<WvBlock> first = {{0, 0x801, 0x10, Numbered(20, 1)}, {0, 0x02, 0x20, {}}, {0, 0x1004, 0x30, Numbered(33, 3)}};
    const std::vector<WvBlock> second = {{0, 0x801, 0x40, Numbered(10, 4)}, {0, 0x1004, 0x50, Numbered(11, 5)}};
    Exported e;
    Export(WavPackFile(6, {MultiFrame(2048, first), MultiFrame(512, second)}), ExportType::WavPack, e);
    ASSERT_EQ(e.outcome, SaveOutcome::Written);
    const std::vector<WvOut> blocks = WvBlocks(e.bytes);
    ASSERT_EQ(blocks.size(), 5u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(blocks[k].header == WvHeader(first[k].data.size(), k == 0 ? 2560 : 0xFFFFFFFF, 0, 2048, first[k].flags,
                                                 first[k].crc))
            << k;
        EXPECT_TRUE(blocks[k].data == first[k].data) << k;
    }
    for (size_t k = 0; k < 2; ++k)
        EXPECT_TRUE(blocks[3 + k].header ==
                    WvHeader(second[k].data.size(), 0xFFFFFFFF, 2048, 512, second[k].flags, second[k].crc))
            << k;
}

TEST(ExportWavPack, ACutFrameIsLeftOutAndItsTimeKept) {
    const WvBlock good{1000, 1, 2, Numbered(40, 1)};
    const ByteVec multiGood = MultiFrame(1000, {{0, 0x801, 1, Numbered(40, 2)}});
    ByteVec runsPast = MultiFrame(700, {{0, 0x801, 1, Numbered(40, 2)}, {0, 0x1004, 1, Numbered(40, 3)}});
    runsPast.resize(runsPast.size() - 1);
    const struct {
        uint64_t channels;
        ByteVec good, cut;
        uint32_t cutSamples;
        const char* why;
    } cases[] = {
        {2, StereoFrame(good), Slice(StereoFrame(good), 0, 11), 1000, "a stereo frame shorter than its 12 fixed bytes"},
        {2, StereoFrame(good), Slice(StereoFrame(good), 0, 3), 0, "not even a sample count"},
        {6, multiGood, runsPast, 700, "the second block's data runs past the frame's end"},
        {6, multiGood, Joined({multiGood, {1, 2, 3, 4, 5}}), 1000, "five bytes behind the last block"},
        {6, multiGood, Le(300, 4), 300, "a sample count and no block"},
    };
    for (const auto& c : cases) {
        Exported e;
        Export(WavPackFile(c.channels, {c.good, c.cut, c.good}), ExportType::WavPack, e);
        ASSERT_EQ(e.outcome, SaveOutcome::WrittenWithWarnings) << c.why;
        EXPECT_TRUE(e.host.HasLine("• кадров WavPack, обрезанных или повреждённых (не записаны): 1")) << c.why;
        const std::vector<WvOut> blocks = WvBlocks(e.bytes);
        ASSERT_EQ(blocks.size(), 2u) << c.why;
        EXPECT_EQ(LeAt(blocks[1].header, 16, 4), 1000 + c.cutSamples) << c.why;  // what follows keeps its time
        EXPECT_EQ(LeAt(blocks[0].header, 12, 4), 2000 + c.cutSamples) << c.why;
    }
}

TEST(ExportWavPack, NoVersionInTheCodecPrivateIsRefused) {
    const ByteVec frame = StereoFrame({10, 1, 2, Numbered(10, 1)});
    for (const ByteVec& version : {ByteVec{}, ByteVec{0x10}})
        ExpectRefused(WavPackFile(2, {frame}, version), ExportType::WavPack,
                      "В CodecPrivate дорожки WavPack нет версии потока (2 байта). Экспорт прерван.",
                      std::to_string(version.size()) + " bytes");
}

// ---------------------------------------------------------------------- TTA

TEST(ExportTta, SampleCountOfTheHeader) {
    const struct {
        uint32_t rate;
        uint64_t frames;
        long double lastSeconds;
        uint32_t samples;
        const char* why;
    } cases[] = {
        {44100, 3, 0.910202382L, 2 * 46080 + 40140, "mkvmerge's last duration: 40139.92 samples, the nearest (not cut down)"},
        {44100, 3, 0.0L, 2 * 46080 + 1, "at least one sample in the last frame"},
        {44100, 1, 5.0L, 46080, "at most a whole frame"},
        {48000, 2, 256.0L / 245, 2 * 50155, "48 kHz frames of 50155 samples"},
        {44100, 0, 1.0L, 0, "no frames"},
    };
    for (const auto& c : cases) EXPECT_EQ(TtaSampleCount(c.rate, c.frames, c.lastSeconds), c.samples) << c.why;
}

ByteVec TtaHeader(uint32_t samples) {
    ByteVec h = Joined({Text("TTA1"), Le(1, 2), Le(2, 2), Le(16, 2), Le(44100, 4), Le(samples, 4)});
    return Joined({h, Le(Crc32(h.data(), h.size()), 4)});
}
ByteVec SeekTable(const std::vector<ByteVec>& frames) {
    ByteVec t;
    for (const ByteVec& f : frames) t = Joined({t, Le(f.size(), 4)});
    return Joined({t, Le(Crc32(t.data(), t.size()), 4)});
}

TEST(ExportTta, HeaderSeekTableThenTheFrames) {
    const std::vector<ByteVec> frames = {Numbered(900, 1), Numbered(1100, 2), Numbered(500, 3)};
    const ByteVec lastGroup = Master(kBlockGroup, {Element(kBlock, BlockPayload(1, 2090, 0x00, frames[2])), Uint(kBlockDuration, 910)});
    const auto file = [&](std::vector<ByteVec> entry, std::vector<ByteVec> info, bool lastDuration) {
        entry.push_back(Audio(44100, 2, 16));
        return AudioFile("A_TTA1", entry,
                         {Cluster(0, {SimpleBlock(1, 0, 0x80, frames[0]), SimpleBlock(1, 1045, 0x80, frames[1]),
                                      lastDuration ? lastGroup : SimpleBlock(1, 2090, 0x80, frames[2])})},
                         info);
    };
    const std::string guess =
        "• у дорожки TTA нет длительности кадров: число сэмплов в заголовке взято из длительности файла, последний кадр "
        "может не читаться";
    const struct {
        ByteVec file;
        uint32_t samples;
        bool guessed;
        const char* why;
    } cases[] = {
        {file({Uint(kDefaultDuration, 1044897959)}, {Uint(kTimecodeScale, 1000000)}, true), 92160 + 40131, false,
         "the last block's BlockDuration"},
        {file({Uint(kDefaultDuration, 1044897959)}, {Uint(kTimecodeScale, 1000000)}, false), 3 * 46080, false,
         "the DefaultDuration: a whole last frame"},
        {file({}, {Uint(kTimecodeScale, 1000000), Float(kDuration, 3000)}, false), 132300, true,
         "no duration of the track: the file's Duration"},
        {file({}, {Uint(kTimecodeScale, 1000000)}, false), 3 * 46080, true, "nothing at all: a whole last frame"},
    };
    for (const auto& c : cases) {
        Exported e;
        Export(c.file, ExportType::Tta, e);
        ASSERT_EQ(e.outcome, c.guessed ? SaveOutcome::WrittenWithWarnings : SaveOutcome::Written) << c.why;
        EXPECT_EQ(e.host.HasLine(guess), c.guessed) << c.why;
        EXPECT_TRUE(e.bytes == Joined({TtaHeader(c.samples), SeekTable(frames), Joined(frames)})) << c.why;
    }
}

TEST(ExportTta, HeaderStrippedFramesAreWrittenWhole) {
    const ByteVec encodings = Master(kContentEncodings, {Master(kContentEncoding, {Master(kContentCompression,
                                                         {Uint(kContentCompAlgo, 3), Binary(kContentCompSettings, {0xA1, 0xB2})})})});
    const ByteVec file = AudioFile("A_TTA1", {encodings, Uint(kDefaultDuration, 1044897959), Audio(44100, 2, 16)},
                                   {Cluster(0, {SimpleBlock(1, 0, 0x80, Numbered(300, 1)), SimpleBlock(1, 1045, 0x80, Numbered(200, 2))})});
    Exported e;
    Export(file, ExportType::Tta, e);
    ASSERT_EQ(e.outcome, SaveOutcome::Written);
    const std::vector<ByteVec> frames = {Joined({{0xA1, 0xB2}, Numbered(300, 1)}), Joined({{0xA1, 0xB2}, Numbered(200, 2)})};
    EXPECT_TRUE(e.bytes == Joined({TtaHeader(2 * 46080), SeekTable(frames), Joined(frames)}));
}

TEST(ExportTta, ATrackWithoutBitDepthIsRefused) {
    const ByteVec file = AudioFile("A_TTA1", {Audio(44100, 2)}, {Cluster(0, {SimpleBlock(1, 0, 0x80, Numbered(100, 1))})});
    ExpectRefused(file, ExportType::Tta,
                  "У дорожки TTA нет глубины звука (BitDepth), без неё заголовок TTA не составить. Экспорт прерван.",
                  "no BitDepth");
}

// ---------------------------------------------------- raw streams and offers

TEST(ExportRawAudio, TheFramesBackToBack) {
    const std::vector<ByteVec> frames = {Numbered(768, 1), Numbered(768, 2), Numbered(768, 3), Numbered(500, 4)};
    for (const auto& [codec, type] : {std::pair{"A_EAC3", ExportType::Eac3}, std::pair{"A_DTS", ExportType::Dts},
                                      std::pair{"A_TRUEHD", ExportType::TrueHd}, std::pair{"A_MLP", ExportType::Mlp}}) {
        const ByteVec xiph = AudioFile(codec, {Audio(48000, 6)},
                                       {Cluster(0, {SimpleBlock(1, 0, 0x80, frames[0]),
                                                    SimpleBlock(1, 32, 0x82, XiphLaced({frames[1], frames[2], frames[3]}))})});
        Exported e;
        Export(xiph, type, e);
        ASSERT_EQ(e.outcome, SaveOutcome::Written) << codec;
        EXPECT_TRUE(e.bytes == Joined(frames)) << codec;
    }
}

TEST(ExportTypes, TheNewAudioCodecsOfferTheirForms) {
    const struct {
        const char* codec;
        std::vector<std::string> captions;
        ExportType natural;
        const char* extension;
    } cases[] = {
        {"A_EAC3", {"mka", "eac3"}, ExportType::Eac3, ".eac3"},
        {"A_DTS", {"mka", "dts"}, ExportType::Dts, ".dts"},
        {"A_TRUEHD", {"mka", "truehd"}, ExportType::TrueHd, ".thd"},
        {"A_MLP", {"mka", "mlp"}, ExportType::Mlp, ".mlp"},
        {"A_OPUS", {"mka", "opus"}, ExportType::Opus, ".opus"},
        {"A_ALAC", {"mka", "caf"}, ExportType::Caf, ".caf"},
        {"A_WAVPACK4", {"mka", "wv"}, ExportType::WavPack, ".wv"},
        {"A_TTA1", {"mka", "tta"}, ExportType::Tta, ".tta"},
        {"A_PCM/INT/LIT", {"mka", "wav (pcm)"}, ExportType::WavPcm, ".wav"},
        {"A_PCM/INT/BIG", {"mka", "wav (pcm)"}, ExportType::WavPcm, ".wav"},
        {"A_PCM/FLOAT/IEEE", {"mka", "wav (pcm)"}, ExportType::WavPcm, ".wav"},
    };
    for (const auto& c : cases) {
        TempFile file(MatroskaFile({Master(kTracks, {TrackEntry(1, 2, c.codec)})}));
        Document doc;
        doc.sourcePath = file.path();
        CaptureHost host;
        CheckContainer(doc, host, true);
        ASSERT_EQ(doc.tatra.size(), 1u);
        const OfferedTypes offered = ActivateAudioTypes(doc);
        std::vector<std::string> captions;
        for (ExportType t : offered.types) captions.push_back(ExportCaption(t, offered.assCaption));
        // Then "wav (pcm)" where the build has a decoder for the codec.
        captions.resize(std::min<size_t>(captions.size(), 2));
        EXPECT_EQ(captions, c.captions) << c.codec;
        EXPECT_EQ(NaturalExportType(c.codec, {}), c.natural) << c.codec;
        EXPECT_EQ(ExportExtension(c.natural), c.extension) << c.codec;
        EXPECT_NE(FindExportWriter(c.natural), nullptr) << c.codec;
        EXPECT_NE(FindTrackWriterMaker(c.natural), nullptr) << c.codec;
        EXPECT_EQ(ExportTypeKind(c.natural), TrackKind::Audio) << c.codec;
    }
}

}  // namespace
}  // namespace quillon::test
