// Audio tracks exported to their codecs' own files, on films made by ffmpeg
// and mkvmerge (tests/interop/make_media.sh): byte for byte what mkvextract
// writes of the same track; for Ogg Opus, whose serial number and OpusTags
// are ours, the same pages otherwise; and, for every case, ffmpeg decodes our
// file to the samples it decodes from the track in the Matroska file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/interop_helpers.h"
#include "support/ogg_pages.h"

namespace quillon::audio_stream_export_interop {
namespace {

namespace fs = std::filesystem;

using test::Quillon;
using test::Quoted;
using test::ReadBytes;
using test::OggPage;
using test::ReadOggPages;
using test::RunSeparated;

struct AudioCase {
    const char* file;
    int track;
    const char* type;
};

std::string Name(const AudioCase& c) { return fs::path(c.file).stem().string() + "-" + std::to_string(c.track) + "." + c.type; }

class AudioStreamExportInterop : public test::InteropTest {
protected:
    static fs::path Media(const std::string& name) { return test::MediaFile(name); }
    static fs::path Output(const std::string& name) { return test::FreshOutput("audio-stream-export", name); }

    // Our export of the case's track; `status` is the exit status it should end with.
    static fs::path Ours(const AudioCase& c, int status = 0, test::SeparatedResult* result = nullptr) {
        const fs::path out = Output(Name(c));
        const auto run = Quillon("export " + Quoted(Media(c.file).string()) + " --track " + std::to_string(c.track) +
                                 " --as " + c.type + " -o " + Quoted(out.string()) + " --overwrite --lang eng");
        EXPECT_EQ(run.status, status) << Name(c) << "\n" << run.out << run.err;
        if (result) *result = run;
        return out;
    }
    static std::vector<uint8_t> Mkvextract(const AudioCase& c) {
        return test::MkvextractTrack(Media(c.file), c.track - 1, Output("mkvextract-" + Name(c)));
    }
    // The decoded sound, frame by frame: each frame's sample count, size and
    // MD5 (not its time: the Matroska reader and the file's own reader start
    // the clock in different places).
    static std::vector<std::string> Decoded(const std::string& input, const std::string& map = "0:a:0") {
        // A frame ffmpeg cannot decode is left out with a message, not a failure.
        const auto run = RunSeparated("ffmpeg -nostdin -v error -i " + Quoted(input) + " -map " + map + " -f framemd5 -");
        EXPECT_EQ(run.status, 0) << input << "\n" << run.err;
        std::vector<std::string> frames;
        for (const std::string& line : test::Lines(run.out)) {
            if (line.empty() || line[0] == '#') continue;
            size_t comma = 0;
            for (int k = 0; k < 3 && comma != std::string::npos; ++k) comma = line.find(',', comma + 1);
            if (comma != std::string::npos) frames.push_back(line.substr(comma + 1));
        }
        return frames;
    }
    static void ExpectSameSound(const AudioCase& c, const fs::path& ours) {
        const std::vector<std::string> theirs = Decoded(Media(c.file).string(), "0:" + std::to_string(c.track - 1));
        const std::vector<std::string> mine = Decoded(ours.string());
        EXPECT_GE(mine.size(), 3u) << Name(c);  // a TTA frame is a second long
        EXPECT_TRUE(mine == theirs) << Name(c) << ": " << mine.size() << " decoded frames against " << theirs.size();
    }
};

const AudioCase kSameAsMkvextract[] = {
    {"mkvmerge_audio_forms.mkv", 1, "eac3"}, {"mkvmerge_audio_forms.mkv", 2, "dts"},
    {"mkvmerge_audio_forms.mkv", 3, "truehd"}, {"mkvmerge_audio_forms.mkv", 4, "mlp"},
    {"mkvmerge_audio_forms.mkv", 5, "caf"},  {"mkvmerge_audio_forms.mkv", 6, "wv"},
    {"mkvmerge_audio_forms.mkv", 7, "wv"},   {"ffmpeg_audio_forms.mkv", 1, "eac3"},
    {"ffmpeg_audio_forms.mkv", 2, "dts"},    {"ffmpeg_audio_forms.mkv", 3, "truehd"},
    {"ffmpeg_audio_forms.mkv", 4, "caf"},    {"ffmpeg_audio_forms.mkv", 5, "wv"},
    {"ffmpeg_wav.mkv", 8, "eac3"},           {"mkvmerge_audio_forms.mkv", 10, "caf"},  // 5.1: a channel layout
};

TEST_F(AudioStreamExportInterop, StreamsAreWhatMkvextractWritesAndDecodeAsTheTrack) {
    for (const AudioCase& c : kSameAsMkvextract) {
        const fs::path ours = Ours(c);
        const std::vector<uint8_t> mine = ReadBytes(ours), theirs = Mkvextract(c);
        EXPECT_GT(mine.size(), 10000u) << Name(c);
        EXPECT_TRUE(mine == theirs) << Name(c) << ": " << mine.size() << " bytes against mkvextract's " << theirs.size();
        ExpectSameSound(c, ours);
    }
}

// mkvextract cuts the sample count of the header down to a whole sample, we
// take the nearest; for ffmpeg's file, whose TTA track gives no duration,
// its count is nonsense and ours comes from the file's Duration, told as a
// guess. Everything after the count and its CRC is mkvextract's. ffmpeg
// decodes every frame of mkvmerge's track from our file (from the Matroska
// file it rejects the last one); of ffmpeg's, as from its Matroska file, all
// but the last, whose length the file does not tell.
TEST_F(AudioStreamExportInterop, TtaIsMkvextractsFileButForTheSampleCount) {
    constexpr size_t kCountAt = 14, kCrcEnd = 22;
    const struct {
        AudioCase c;
        bool guessed;
        size_t frames;  // that ffmpeg decodes of our file
    } cases[] = {
        {{"mkvmerge_audio_forms.mkv", 8, "tta"}, false, 3},
        {{"ffmpeg_audio_forms.mkv", 6, "tta"}, true, 2},
    };
    for (const auto& k : cases) {
        test::SeparatedResult run;
        const fs::path ours = Ours(k.c, k.guessed ? 1 : 0, &run);
        EXPECT_EQ(test::HasText(run.out + run.err, "the TTA track gives no frame durations"), k.guessed) << run.out << run.err;
        std::vector<uint8_t> mine = ReadBytes(ours), theirs = Mkvextract(k.c);
        ASSERT_EQ(mine.size(), theirs.size()) << Name(k.c);
        ASSERT_GT(mine.size(), kCrcEnd) << Name(k.c);
        std::fill(mine.begin() + kCountAt, mine.begin() + kCrcEnd, 0);
        std::fill(theirs.begin() + kCountAt, theirs.begin() + kCrcEnd, 0);
        EXPECT_TRUE(mine == theirs) << Name(k.c);
        const std::vector<std::string> decoded = Decoded(ours.string());
        std::vector<std::string> track = Decoded(Media(k.c.file).string(), "0:" + std::to_string(k.c.track - 1));
        EXPECT_EQ(decoded.size(), k.frames) << Name(k.c);
        track.resize(std::min(track.size(), decoded.size()));
        EXPECT_EQ(track.size(), 2u) << Name(k.c);
        EXPECT_TRUE(std::equal(track.begin(), track.end(), decoded.begin())) << Name(k.c);
    }
}

// The serial number is mkvextract's choice at random, and the OpusTags
// (page 1) name the program that wrote the file; every other page is
// mkvextract's: the same packets on the same pages with the same granules.
TEST_F(AudioStreamExportInterop, OggOpusHasMkvextractsPages) {
    const AudioCase cases[] = {
        {"mkvmerge_audio_forms.mkv", 9, "opus"},
        {"ffmpeg_audio_forms.mkv", 7, "opus"},  // 5.1: an OpusHead with a channel mapping table
        {"ffmpeg_vp9_opus.mkv", 3, "opus"},
        {"ffmpeg_opus16k.mka", 1, "opus"},  // the track says 16000 Hz; Opus granules count 48 kHz
    };
    for (const AudioCase& c : cases) {
        const fs::path ours = Ours(c);
        std::vector<OggPage> mine = ReadOggPages(ReadBytes(ours)), theirs = ReadOggPages(Mkvextract(c));
        ASSERT_GT(mine.size(), 2u) << Name(c);
        ASSERT_EQ(mine.size(), theirs.size()) << Name(c);
        const std::string tags(mine[1].data.begin(), mine[1].data.end());
        EXPECT_EQ(tags.substr(0, 8), "OpusTags") << Name(c);
        mine.erase(mine.begin() + 1);
        theirs.erase(theirs.begin() + 1);
        for (size_t k = 0; k < mine.size(); ++k)
            EXPECT_TRUE(mine[k].SamePacketsAs(theirs[k])) << Name(c) << ": page " << (k == 0 ? 0 : k + 1) << ", granule " << mine[k].granule
                                              << " against " << theirs[k].granule;
        ExpectSameSound(c, ours);
    }
}

TEST_F(AudioStreamExportInterop, AutoPicksTheCodecsOwnFormAndItsExtension) {
    const struct {
        AudioCase c;
        const char* extension;
    } cases[] = {
        {{"mkvmerge_audio_forms.mkv", 3, "truehd"}, ".thd"}, {{"mkvmerge_audio_forms.mkv", 4, "mlp"}, ".mlp"},
        {{"mkvmerge_audio_forms.mkv", 5, "caf"}, ".caf"},    {{"mkvmerge_audio_forms.mkv", 6, "wv"}, ".wv"},
        {{"ffmpeg_audio_forms.mkv", 7, "opus"}, ".opus"},    {{"mkvmerge_audio_forms.mkv", 8, "tta"}, ".tta"},
    };
    const fs::path input = Output("forms.mkv");
    for (const auto& k : cases) {
        fs::remove(input);
        fs::copy_file(Media(k.c.file), input);
        const fs::path chosen = Output(std::string("forms.001") + k.extension);
        const auto run = Quillon("export " + Quoted(input.string()) + " --track " + std::to_string(k.c.track) + " --as auto");
        ASSERT_EQ(run.status, 0) << Name(k.c) << "\n" << run.out << run.err;
        EXPECT_TRUE(ReadBytes(chosen) == ReadBytes(Ours(k.c))) << Name(k.c);
    }
    // A type the track does not offer is refused with the ones it does.
    const auto wrong = Quillon("export " + Quoted(Media("mkvmerge_audio_forms.mkv").string()) + " --track 4 --as truehd --lang eng");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("mka, mlp"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace quillon::audio_stream_export_interop
