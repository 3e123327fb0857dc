// The PGS, WebVTT, VobSub, MPEG-1/2 and MPEG-4 Visual stream exports end to end
// on built files: the bytes each writer leaves, and what it makes of
// damaged blocks.
#include <gtest/gtest.h>

#include <string>

#include "core/generated/element_ids.h"
#include "export/export_dispatch.h"
#include "export/vobsub_writer.h"
#include "export/webvtt_writer.h"
#include "support/export_helpers.h"

namespace quillon::test {
namespace {

ByteVec Bytes(const std::string& text) { return ByteVec(text.begin(), text.end()); }
std::string Text(const ByteVec& bytes) { return std::string(bytes.begin(), bytes.end()); }
ByteVec Filled(std::initializer_list<uint8_t> start, size_t size, uint8_t fill) {
    ByteVec out(start);
    out.resize(size, fill);
    return out;
}

ByteVec OneTrackFile(uint64_t type, const std::string& codec, const std::vector<ByteVec>& trackChildren,
                     const std::vector<ByteVec>& blocks) {
    std::vector<ByteVec> cluster = {Uint(kTimeCode, 0)};
    cluster.insert(cluster.end(), blocks.begin(), blocks.end());
    return MatroskaFile({InfoMaster({Uint(kTimecodeScale, 1000000)}), Master(kTracks, {TrackEntry(1, type, codec, trackChildren)}),
                         MasterOf(kCluster, cluster)});
}

// A Block in a BlockGroup with its BlockDuration (none when negative) and a BlockAdditional.
ByteVec Group(int16_t time, const ByteVec& frame, int64_t duration, const ByteVec& additional = {}) {
    std::vector<ByteVec> children = {Element(kBlock, BlockPayload(1, time, 0x00, frame))};
    if (!additional.empty())
        children.push_back(Master(kBlockAdditions, {Master(kBlockMore, {Uint(kBlockAddID, 1), Binary(kBlockAdditional, additional)})}));
    if (duration >= 0) children.push_back(Uint(kBlockDuration, static_cast<uint64_t>(duration)));
    return MasterOf(kBlockGroup, children);
}

// --------------------------------------------------------------------- PGS

// A presentation-graphics segment: type, 16-bit size, payload.
ByteVec PgsSegment(uint8_t type, size_t payload, uint8_t seed) {
    return Joined({{type, uint8_t(payload >> 8), uint8_t(payload)}, Numbered(payload, seed)});
}

TEST(ExportSup, EachWholeSegmentBehindItsHeaderAndCutOnesCounted) {
    const ByteVec pcs = PgsSegment(0x16, 19, 1), ods = PgsSegment(0x15, 300, 2), end = PgsSegment(0x80, 0, 3);
    ByteVec cut = PgsSegment(0x15, 500, 4);
    cut.resize(200);  // says 500 bytes, the block ends after 197
    const ByteVec file = OneTrackFile(0x11, "S_HDMV/PGS", {},
                                      {SimpleBlock(1, 1000, 0x80, Joined({pcs, ods, end})), SimpleBlock(1, 2000, 0x80, Joined({pcs, cut})),
                                       SimpleBlock(1, 3000, 0x80, {0x80, 0})});
    Exported e;
    Export(file, ExportType::Sup, e);
    ASSERT_EQ(e.outcome, SaveOutcome::WrittenWithWarnings);
    // "PG", the presentation time in 90 kHz ticks, a decoding time of 0.
    const auto header = [](uint32_t pts) {
        return ByteVec{'P', 'G', uint8_t(pts >> 24), uint8_t(pts >> 16), uint8_t(pts >> 8), uint8_t(pts), 0, 0, 0, 0};
    };
    EXPECT_TRUE(e.bytes == Joined({header(90000), pcs, header(90000), ods, header(90000), end, header(180000), pcs}))
        << e.bytes.size();
    EXPECT_TRUE(e.host.HasLine("• блоков, где сегмент PGS выходит за конец блока (не записан): 2"));
}

// ------------------------------------------------------------------ WebVTT

TEST(ExportWebVtt, HeaderThenCuesWithTheirCommentsIdentifiersAndSettings) {
    const ByteVec file = OneTrackFile(
        0x11, "S_TEXT/WEBVTT", {Binary(kCodecPrivate, Bytes("WEBVTT\r\n\r\nNOTE global\r\n\r\n"))},
        {Group(500, Bytes("Hello <00:00.500>there\r\n"), 1300, Bytes("align:start \nintro\nNOTE one\r\ntwo\r\n")),
         SimpleBlock(1, 2000, 0x80, Bytes("World")),
         Group(4000, Bytes("The end"), 1000, Bytes("position:20%")),
         SimpleBlock(1, 6000, 0x80, Joined({Bytes("Last"), {0}, Bytes("garbage")}))});
    Exported e;
    Export(file, ExportType::Vtt, e);
    ASSERT_EQ(e.outcome, SaveOutcome::Written);
    EXPECT_EQ(Text(e.bytes),
              "\xEF\xBB\xBF" "WEBVTT\n\nNOTE global\n"
              "\nNOTE one\ntwo\n\nintro\n00:00:00.500 --> 00:00:01.800 align:start\nHello <00:00:01.000>there\n"
              "\n00:00:02.000 --> 00:00:03.999\nWorld\n"  // no duration: until just before the next cue
              "\n00:00:04.000 --> 00:00:05.000 position:20%\nThe end\n"
              "\n00:00:06.000 --> 00:00:09.000\nLast\n");  // the last one lasts 3 s; the text ends at its NUL
    EXPECT_TRUE(e.host.HasLine("• реплик без длительности (показаны до следующей, последняя 3 с): 2"));
}

TEST(ExportWebVtt, ACueWhoseAdditionIsDamagedIsWrittenPlainAndCounted) {
    // The BlockAdditional claims 50 bytes where its BlockMore holds 4.
    const ByteVec cut = Cat({IdBytes(kBlockAdditional), SizeField(50), Bytes("abcd")});
    const ByteVec group = Master(kBlockGroup, {Element(kBlock, BlockPayload(1, 0, 0x00, Bytes("Hi"))),
                                               Master(kBlockAdditions, {Master(kBlockMore, {Uint(kBlockAddID, 1), cut})}),
                                               Uint(kBlockDuration, 1000)});
    const ByteVec file = OneTrackFile(0x11, "S_TEXT/WEBVTT", {}, {group, Group(2000, Bytes("Next"), 500)});
    Exported e;
    Export(file, ExportType::Vtt, e);
    ASSERT_EQ(e.outcome, SaveOutcome::WrittenWithWarnings);
    // Without a CodecPrivate the file still begins with the signature WebVTT requires.
    EXPECT_EQ(Text(e.bytes), "\xEF\xBB\xBF" "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\nHi\n\n00:00:02.000 --> 00:00:02.500\nNext\n");
    EXPECT_TRUE(e.host.HasLine("• реплик, чьи настройки, метка и примечания не прочитаны (повреждены): 1"));
}

TEST(WebVttText, TimesAreRoundedToTheMillisecondAndShiftedInsideCues) {
    const struct {
        int64_t ns;
        const char* text;
    } times[] = {{0, "00:00:00.000"}, {1499999, "00:00:00.001"}, {1500000, "00:00:00.002"},
                 {-2500000, "-00:00:00.003"}, {(100LL * 3600 + 61) * 1000000000LL, "100:01:01.000"}};
    for (const auto& t : times) EXPECT_EQ(WebVttTime(t.ns), t.text) << t.ns;
    const struct {
        const char* in;
        int64_t start;
        const char* out;
    } shifts[] = {
        {"a <00:01.000> b <01:00:00.250>", 500000000, "a <00:00:01.500> b <01:00:00.750>"},
        {"<1:00.000> <00:00.00> <00:00.000 <b>", 1000000000, "<1:00.000> <00:00.00> <00:00.000 <b>"},  // not times
        {"<<00:00.001>>", 0, "<<00:00:00.001>>"},
    };
    for (const auto& s : shifts) EXPECT_EQ(ShiftCueTimes(s.in, s.start), s.out) << s.in;
}

// ------------------------------------------------------------------ VobSub

// An SPU of `pixels` bytes of picture, a control sequence that starts the
// display and one that stops it after `stopDate` units of 1024/90000 s.
ByteVec Spu(size_t pixels, uint16_t stopDate) {
    const size_t first = 4 + pixels, second = first + 6, size = second + 6;
    ByteVec spu = {static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size), static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first)};
    spu.resize(first, 0x11);
    spu.insert(spu.end(), {0, 0, static_cast<uint8_t>(second >> 8), static_cast<uint8_t>(second), 0x01, 0xFF});
    spu.insert(spu.end(), {static_cast<uint8_t>(stopDate >> 8), static_cast<uint8_t>(stopDate), static_cast<uint8_t>(second >> 8),
                           static_cast<uint8_t>(second), 0x02, 0xFF});
    return spu;
}
size_t StopDateAt(size_t pixels) { return 4 + pixels + 6; }

// The SPUs of a .sub, read back pack by pack: every pack 2048 bytes, its
// PES packets of substream 0x20 joined, a new unit at each packet with a PTS.
struct Unit {
    uint64_t pts = 0;
    ByteVec spu;
};
std::vector<Unit> ReadSub(const ByteVec& sub) {
    std::vector<Unit> units;
    EXPECT_EQ(sub.size() % 2048, 0u);
    for (size_t pack = 0; pack + 2048 <= sub.size(); pack += 2048) {
        EXPECT_EQ(ByteVec(sub.begin() + pack, sub.begin() + pack + 4), (ByteVec{0, 0, 1, 0xBA})) << pack;
        size_t at = pack + 14;
        while (at < pack + 2048) {
            EXPECT_EQ(ByteVec(sub.begin() + at, sub.begin() + at + 3), (ByteVec{0, 0, 1})) << at;
            const uint8_t stream = sub[at + 3];
            const size_t length = size_t(sub[at + 4]) << 8 | sub[at + 5];
            const size_t end = at + 6 + length;
            if (stream == 0xBD) {
                const uint8_t* h = &sub[at + 6];
                if (h[1] & 0x80) {
                    const uint8_t* p = h + 3;
                    units.push_back({uint64_t(p[0] & 0x0E) << 29 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 |
                                         uint64_t(p[3]) << 7 | uint64_t(p[4] >> 1),
                                     {}});
                }
                const size_t data = at + 6 + 3 + h[2];
                EXPECT_EQ(sub[data], 0x20);
                if (!units.empty()) units.back().spu.insert(units.back().spu.end(), sub.begin() + data + 1, sub.begin() + end);
            } else {
                EXPECT_EQ(stream, 0xBE);
            }
            at = end;
        }
        EXPECT_EQ(at, pack + 2048);
    }
    return units;
}

ExportSetup PairSetup() {
    ExportSetup setup;
    setup.beside = {".sub", ".idx"};
    return setup;
}

TEST(ExportVobSub, UnitsInPacksAndTheirIndex) {
    // 20 bytes fill one pack with a padding packet; 5000 span three packs;
    // 2016 leave 3 bytes, too few for a padding packet, stuffed in the PES header.
    const ByteVec small = Spu(4, 87), big = Spu(4984, 100), stuffed = Spu(2000, 90);
    const ByteVec file = OneTrackFile(
        0x11, "S_VOBSUB", {Str(kLanguage, "ger"), Binary(kCodecPrivate, Joined({Bytes("\nsize: 720x480\npalette: 000000\n"), {0, 0}}))},
        {Group(500, small, 990), SimpleBlock(1, 2000, 0x80, big), SimpleBlock(1, 3000, 0x80, stuffed)});
    Exported e;
    Export(file, ExportType::VobSub, e, PairSetup());
    ASSERT_EQ(e.outcome, SaveOutcome::Written);
    ASSERT_EQ(e.besideBytes.count(".sub"), 1u);
    const std::vector<Unit> units = ReadSub(e.besideBytes[".sub"]);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(e.besideBytes[".sub"].size(), 2048u * 5);
    EXPECT_EQ(units[0].spu, small);  // 87 units are within a millisecond of 990 ms: kept
    EXPECT_EQ(units[1].spu, big);
    EXPECT_EQ(units[2].spu, stuffed);
    EXPECT_EQ(units[0].pts, 45000u);
    EXPECT_EQ(units[1].pts, 180000u);
    EXPECT_EQ(Text(e.besideBytes[".idx"]),
              "# VobSub index file, v7 (do not modify this line!)\nsize: 720x480\npalette: 000000\nlangidx: 0\n"
              "\nid: de, index: 0\n"
              "timestamp: 00:00:00:500, filepos: 000000000\n"
              "timestamp: 00:00:02:000, filepos: 000000800\n"
              "timestamp: 00:00:03:000, filepos: 000002000\n");
}

TEST(ExportVobSub, TheStopTimeFollowsABlockDurationAMillisecondOrMoreAway) {
    const struct {
        int64_t duration;
        uint16_t stored, written;
    } cases[] = {{990, 87, 87}, {2000, 87, 175}, {-1, 87, 87}, {500, 200, 43}};
    for (const auto& c : cases) {
        Exported e;
        Export(OneTrackFile(0x11, "S_VOBSUB", {}, {Group(0, Spu(8, c.stored), c.duration)}), ExportType::VobSub, e, PairSetup());
        ASSERT_EQ(e.outcome, SaveOutcome::Written) << c.duration;
        const std::vector<Unit> units = ReadSub(e.besideBytes[".sub"]);
        ASSERT_EQ(units.size(), 1u);
        const size_t at = StopDateAt(8);
        EXPECT_EQ(units[0].spu[at] << 8 | units[0].spu[at + 1], c.written) << c.duration;
    }
}

TEST(ExportVobSub, ShortAndBrokenUnitsAreCounted) {
    ByteVec broken = Spu(8, 87);
    broken[2] = 0x7F;  // the control sequence said to lie far past the unit's end
    const ByteVec file = OneTrackFile(0x11, "S_VOBSUB", {Str(kLanguage, "qqq")},
                                      {SimpleBlock(1, 0, 0x80, {1, 2, 3}), Group(1000, broken, 1000), Group(2000, Spu(8, 87), 990)});
    Exported e;
    Export(file, ExportType::VobSub, e, PairSetup());
    ASSERT_EQ(e.outcome, SaveOutcome::WrittenWithWarnings);
    const std::vector<Unit> units = ReadSub(e.besideBytes[".sub"]);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].spu, broken);  // written as it is
    EXPECT_TRUE(e.host.HasLine("• блоков VobSub короче 4 байтов (не записаны): 1"));
    EXPECT_TRUE(e.host.HasLine("• блоков VobSub с повреждённой цепочкой команд (записаны как есть): 1"));
    const std::string idx = Text(e.besideBytes[".idx"]);
    EXPECT_NE(idx.find("\nid: --, index: 0\ntimestamp: 00:00:01:000, filepos: 000000000\ntimestamp: 00:00:02:000, filepos: 000000800\n"),
              std::string::npos)
        << idx;
}

TEST(ExportVobSub, AnIndexAlreadyThereIsReplacedOnlyWhenTheUserAgrees) {
    const ByteVec file = OneTrackFile(0x11, "S_VOBSUB", {}, {Group(0, Spu(8, 87), 990)});
    for (const bool agreed : {false, true}) {
        ExportSetup setup = PairSetup();
        setup.besideBefore = {{".idx", Bytes("old")}};
        Exported e;
        e.host.answer = agreed;
        Export(file, ExportType::VobSub, e, setup);
        // The .sub is new: the question is about the .idx the pair would replace.
        EXPECT_EQ(e.host.asked.size(), 1u) << agreed;
        EXPECT_EQ(e.outcome, agreed ? SaveOutcome::Written : SaveOutcome::NothingWritten) << agreed;
        EXPECT_EQ(e.besideBytes.count(".sub"), agreed ? 1u : 0u) << agreed;
        EXPECT_EQ(Text(e.besideBytes[".idx"]) == "old", !agreed) << agreed;
    }
}

TEST(SpuControl, TheStopSequenceIsFoundOnlyInsideTheUnit) {
    const struct {
        const char* what;
        ByteVec spu;
        SpuStop stop;
        size_t at;
    } cases[] = {
        {"a start and a stop sequence", Spu(4, 87), SpuStop::Found, 14},
        {"one sequence pointing to itself, no stop", {0, 10, 0, 4, 0, 0, 0, 4, 1, 0xFF}, SpuStop::None, 0},
        {"the first sequence past the end", {0, 10, 1, 0, 0, 0, 0, 4, 1, 0xFF}, SpuStop::Broken, 0},
        {"the next sequence pointing backwards", {0, 10, 0, 4, 0, 0, 0, 2, 1, 0xFF}, SpuStop::Broken, 0},
        {"a palette command cut by the end", {0, 9, 0, 4, 0, 0, 0, 4, 3}, SpuStop::Broken, 0},
        {"fewer than four bytes", {0, 3, 0}, SpuStop::Broken, 0},
    };
    for (const auto& c : cases) {
        size_t at = 0;
        EXPECT_EQ(FindSpuStop(c.spu, at), c.stop) << c.what;
        if (c.stop == SpuStop::Found) {
            EXPECT_EQ(at, c.at) << c.what;
        }
    }
}

TEST(SpuControl, TheIndexNamesTheLanguageByItsShortestCode) {
    const struct {
        const char* language;
        const char* idx;
    } cases[] = {{"ger", "de"}, {"de-CH", "de"}, {"fre", "fr"}, {"de", "de"}, {"haw", "haw"}, {"und", "und"}, {"qqq", "--"}, {"", "--"}};
    for (const auto& c : cases) EXPECT_EQ(IdxLanguage(c.language), c.idx) << c.language;
}

// -------------------------------------------------------- MPEG-1/2, MPEG-4

TEST(ExportM2v, KeyFramesWithoutASequenceHeaderGetTheLastOneSeen) {
    const ByteVec seqA = Filled({0, 0, 1, 0xB3}, 12, 0xA1);
    const ByteVec seqB = Joined({Filled({0, 0, 1, 0xB3}, 12, 0xB2), Filled({0, 0, 1, 0xB5}, 10, 0xB5)});
    const ByteVec gop = Filled({0, 0, 1, 0xB8}, 8, 0x08), picture = Filled({0, 0, 1, 0x00}, 14, 0x40);
    const ByteVec f1 = Joined({gop, picture}), f2 = Joined({seqB, gop, picture}), f3 = picture, f4 = Joined({gop, picture});
    const std::vector<ByteVec> blocks = {SimpleBlock(1, 0, 0x80, f1), SimpleBlock(1, 40, 0x80, f2), SimpleBlock(1, 80, 0x00, f3),
                                         SimpleBlock(1, 120, 0x80, f4)};
    const struct {
        const char* what;
        ByteVec codecPrivate;
        ByteVec expected;
    } cases[] = {
        {"the CodecPrivate's, then the one a key frame brought", seqA, Joined({seqA, f1, f2, f3, seqB, f4})},
        {"without a CodecPrivate nothing is put in", {}, Joined({f1, f2, f3, f4})},
    };
    for (const auto& c : cases) {
        Exported e;
        Export(OneTrackFile(1, "V_MPEG2", {Binary(kCodecPrivate, c.codecPrivate)}, blocks), ExportType::M2v, e);
        ASSERT_EQ(e.outcome, SaveOutcome::Written) << c.what;
        EXPECT_EQ(e.bytes, c.expected) << c.what;
    }
}

TEST(ExportM4v, TheConfigurationGoesBeforeAFirstFrameWithoutAVolHeader) {
    const ByteVec config = Joined({{0, 0, 1, 0xB0, 0xF5}, {0, 0, 1, 0xB5, 0x09}, {0, 0, 1, 0x00}, Filled({0, 0, 1, 0x20}, 12, 0x20)});
    const ByteVec vop = Filled({0, 0, 1, 0xB6}, 16, 0x66), second = Filled({0, 0, 1, 0xB6}, 9, 0x67);
    ByteVec xvid(40, 0), div3(40, 0);
    xvid[0] = div3[0] = 40;
    std::copy_n("xvid", 4, xvid.begin() + 16);
    std::copy_n("DIV3", 4, div3.begin() + 16);
    const struct {
        const char* what;
        std::string codec;
        ByteVec codecPrivate;
        ByteVec first;
        ByteVec expected;
    } cases[] = {
        {"native, VOL only in the CodecPrivate", "V_MPEG4/ISO/ASP", config, vop, Joined({config, vop, second})},
        {"native, the first frame brings its own", "V_MPEG4/ISO/ASP", config, Joined({config, vop}), Joined({config, vop, second})},
        {"VfW: what follows the BITMAPINFOHEADER", "V_MS/VFW/FOURCC", Joined({xvid, config}), vop, Joined({config, vop, second})},
    };
    for (const auto& c : cases) {
        Exported e;
        Export(OneTrackFile(1, c.codec, {Binary(kCodecPrivate, c.codecPrivate)},
                            {SimpleBlock(1, 0, 0x80, c.first), SimpleBlock(1, 40, 0x00, second)}),
               ExportType::M4v, e);
        ASSERT_EQ(e.outcome, SaveOutcome::Written) << c.what;
        EXPECT_EQ(e.bytes, c.expected) << c.what;
    }
    Exported e;
    Export(OneTrackFile(1, "V_MS/VFW/FOURCC", {Binary(kCodecPrivate, div3)}, {SimpleBlock(1, 0, 0x80, vop)}), ExportType::M4v, e);
    EXPECT_EQ(e.outcome, SaveOutcome::NothingWritten);
    EXPECT_FALSE(e.written);
}

TEST(ExportStreams, EachWriterRefusesATrackOfAnotherCodec) {
    const struct {
        ExportType type;
        uint64_t trackType;
        const char* codec;
        const char* told;
    } cases[] = {
        {ExportType::Vtt, 0x11, "S_TEXT/UTF8", "В WebVTT пишутся только титры WebVTT (S_TEXT/WEBVTT); кодек трека: S_TEXT/UTF8"},
        {ExportType::VobSub, 0x11, "S_HDMV/PGS", "В VobSub пишутся только титры VobSub (S_VOBSUB); кодек трека: S_HDMV/PGS"},
        {ExportType::M2v, 1, "V_MPEG4/ISO/ASP",
         "В M2V пишутся только дорожки MPEG-1 и MPEG-2 (V_MPEG1, V_MPEG2); кодек дорожки: V_MPEG4/ISO/ASP"},
        {ExportType::M4v, 1, "V_MPEG2",
         "В M4V пишутся только дорожки MPEG-4 Visual (V_MPEG4/ISO/ASP или VfW с XVID, DIVX, DX50…); кодек дорожки: V_MPEG2"},
    };
    for (const auto& c : cases) {
        Exported e;
        Export(OneTrackFile(c.trackType, c.codec, {}, {SimpleBlock(1, 0, 0x80, Bytes("data"))}), c.type, e, PairSetup());
        EXPECT_EQ(e.outcome, SaveOutcome::NothingWritten) << c.codec;
        EXPECT_TRUE(e.Told(c.told)) << c.codec;
        EXPECT_FALSE(e.written) << c.codec;
        EXPECT_TRUE(e.besideBytes.empty()) << c.codec;
    }
}

}  // namespace
}  // namespace quillon::test
