// Video and picture/text subtitle tracks exported to their stream forms, on
// films made by ffmpeg and mkvmerge (tests/interop/make_media.sh): byte for
// byte what mkvextract writes of the same track, and where mkvextract writes
// no such stream, decoded by ffmpeg to the same pictures as the track in the
// Matroska file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/interop_helpers.h"

namespace quillon::stream_export_interop {
namespace {

namespace fs = std::filesystem;

using test::Quillon;
using test::Quoted;
using test::ReadText;
using test::RunSeparated;
using test::SeparatedResult;

struct StreamCase {
    const char* file;
    int track;
    const char* type;
};

std::string Name(const StreamCase& c) {
    return fs::path(c.file).stem().string() + "-" + std::to_string(c.track) + "." + c.type;
}

class StreamExportInterop : public test::InteropTest {
protected:
    static fs::path Media(const std::string& name) { return test::MediaFile(name); }
    static fs::path Output(const std::string& name) { return test::FreshOutput("stream-export", name); }

    // Our export of the case's track, as `type` (the case's own type when empty).
    static fs::path Ours(const StreamCase& c, const std::string& type = {}) {
        const fs::path out = Output((type.empty() ? "" : type + "-") + Name(c));
        const auto run = Quillon("export " + Quoted(Media(c.file).string()) + " --track " + std::to_string(c.track) +
                                 " --as " + (type.empty() ? c.type : type) + " -o " + Quoted(out.string()) +
                                 " --overwrite");
        EXPECT_EQ(run.status, 0) << Name(c) << "\n" << run.out << run.err;
        return out;
    }
    static fs::path Mkvextract(const StreamCase& c) {
        const fs::path out = Output("mkvextract-" + Name(c));
        const auto run = RunSeparated("mkvextract " + Quoted(Media(c.file).string()) + " tracks " +
                                      std::to_string(c.track - 1) + ":" + Quoted(out.string()));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        return out;
    }
};

TEST_F(StreamExportInterop, StreamsAreWhatMkvextractWrites) {
    const StreamCase cases[] = {
        {"ffmpeg_streams.mkv", 1, "h264"}, {"ffmpeg_streams.mkv", 2, "hevc"},
        {"mkvmerge_streams.mkv", 1, "h264"}, {"mkvmerge_streams.mkv", 2, "hevc"},
        {"ffmpeg_streams.mkv", 3, "ivf"},  {"ffmpeg_streams.mkv", 4, "ivf"},
        {"ffmpeg_streams.mkv", 5, "ivf"},  {"mkvmerge_streams.mkv", 3, "ivf"},
        {"mkvmerge_streams.mkv", 4, "ivf"}, {"mkvmerge_streams.mkv", 6, "sup"},
        // zlib-compressed frames, decoded on the way out
        {"mkvmerge_compressed.mkv", 1, "h264"}, {"mkvmerge_compressed.mkv", 3, "sup"}, {"mkvmerge_compressed.mkv", 5, "ac3"},
        {"mkvmerge_streams.mkv", 7, "vtt"}, {"ffmpeg_streams.mkv", 6, "m2v"},
        {"mkvmerge_streams.mkv", 5, "m2v"}, {"ffmpeg_mpeg1.mkv", 1, "m2v"},
        {"mkvmerge_mpeg1.mkv", 1, "m2v"},
    };
    for (const StreamCase& c : cases) {
        const std::string ours = ReadText(Ours(c)), theirs = ReadText(Mkvextract(c));
        EXPECT_GT(ours.size(), 300u) << Name(c);  // something real was written (the WebVTT is the smallest)
        EXPECT_TRUE(ours == theirs) << Name(c) << ": " << ours.size() << " bytes against mkvextract's " << theirs.size();
    }
}

// A VobSub track named by its .idx: the .sub beside it, both as mkvextract writes them.
TEST_F(StreamExportInterop, VobSubPairsAreWhatMkvextractWrites) {
    const StreamCase cases[] = {
        {"mkvmerge_vobsub.mkv", 1, "vobsub"}, {"ffmpeg_vobsub.mkv", 1, "vobsub"},
        {"ffmpeg_vobsub.mkv", 2, "vobsub"},   {"mkvmerge_vobsub_longer.mkv", 1, "vobsub"},
        {"mkvmerge_vobsub_zlib.mkv", 1, "vobsub"},  // decoded on the way out
    };
    for (const StreamCase& c : cases) {
        const std::string base = fs::path(c.file).stem().string() + "-" + std::to_string(c.track);
        const fs::path ours = Output(base + ".idx"), theirs = Output("mkvextract-" + base + ".idx");
        fs::remove(Output(base + ".sub"));
        const auto run = Quillon("export " + Quoted(Media(c.file).string()) + " --track " + std::to_string(c.track) +
                                 " --as vobsub -o " + Quoted(ours.string()) + " --overwrite");
        ASSERT_EQ(run.status, 0) << base << "\n" << run.out << run.err;
        const auto extracted = RunSeparated("mkvextract " + Quoted(Media(c.file).string()) + " tracks " +
                                            std::to_string(c.track - 1) + ":" + Quoted(theirs.string()));
        ASSERT_EQ(extracted.status, 0) << extracted.out << extracted.err;
        for (const char* extension : {".idx", ".sub"}) {
            const std::string mine = ReadText(fs::path(ours).replace_extension(extension));
            const std::string reference = ReadText(fs::path(theirs).replace_extension(extension));
            EXPECT_GT(mine.size(), 300u) << base << extension;
            EXPECT_TRUE(mine == reference) << base << extension << ": " << mine.size() << " bytes against mkvextract's " << reference.size();
        }
    }
}

// The frames' checksums, in order, of what ffmpeg decodes of a file (or of
// one stream of it), every decoded frame once: no frames dropped or repeated
// to fit a frame rate.
std::vector<std::string> DecodedFrames(const fs::path& file, const std::string& map = {}) {
    const auto run = RunSeparated("ffmpeg -nostdin -v error -i " + Quoted(file.string()) + (map.empty() ? "" : " -map " + map) +
                                  " -fps_mode passthrough -f framemd5 -");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> hashes;
    for (const std::string& line : test::Lines(run.out))
        if (!line.empty() && line[0] != '#') hashes.push_back(line.substr(line.rfind(',') + 1));
    return hashes;
}

// mkvextract writes no raw MPEG-4 Visual stream (a VfW track it writes as
// AVI): ours must decode to the very pictures of the track in the film.
TEST_F(StreamExportInterop, Mpeg4VisualStreamsDecodeToTheTracksPictures) {
    const struct {
        StreamCase c;
        const char* stream;
    } cases[] = {
        {{"ffmpeg_streams.mkv", 7, "m4v"}, "0:6"},      // VOL only in the CodecPrivate
        {{"mkvmerge_mpeg4_asp.mkv", 1, "m4v"}, "0:0"},  // mkvmerge from an .mp4: VfW, the VOL in the first frame
        {{"mkvmerge_xvid_ac3.mkv", 1, "m4v"}, "0:0"},   // VfW, XVID from an AVI
    };
    for (const auto& [c, stream] : cases) {
        const std::vector<std::string> ours = DecodedFrames(Ours(c)), film = DecodedFrames(Media(c.file), stream);
        EXPECT_GT(ours.size(), 20u) << Name(c);
        EXPECT_EQ(ours, film) << Name(c);
    }
}

TEST_F(StreamExportInterop, AutoPicksTheCodecsOwnForm) {
    const StreamCase cases[] = {
        {"mkvmerge_streams.mkv", 1, "h264"}, {"ffmpeg_streams.mkv", 2, "hevc"}, {"mkvmerge_audio.mkv", 1, "ac3"},
        {"mkvmerge_audio.mkv", 3, "aac"},    {"mkvmerge_subtitles.mkv", 5, "ssa"},
        {"mkvmerge_streams.mkv", 7, "vtt"},  {"ffmpeg_streams.mkv", 6, "m2v"},
        {"mkvmerge_xvid_ac3.mkv", 1, "m4v"}, {"ffmpeg_wav.mkv", 3, "wav"},
    };
    for (const StreamCase& c : cases) {
        const std::string automatic = ReadText(Ours(c, "auto")), chosen = ReadText(Ours(c));
        EXPECT_FALSE(automatic.empty()) << Name(c);
        EXPECT_TRUE(automatic == chosen) << Name(c);
    }
    // Without -o the name gets the extension of the type auto chose.
    const fs::path input = Output("film.mkv"), chosen = Output("film.001.h265");
    fs::copy_file(Media("mkvmerge_streams.mkv"), input);
    const auto run = Quillon("export " + Quoted(input.string()) + " --track 2 --as auto");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(chosen.string()), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(chosen));
    const auto none = Quillon("export " + Quoted(Media("ffmpeg_mp42_aac.mkv").string()) + " --track 1 --as auto --lang eng");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("the track's codec has no format of its own to export to: V_MS/VFW/FOURCC"), std::string::npos) << none.err;
}

// mkvmerge compresses a WebVTT track's BlockAdditions (its cue settings) with
// its frames, and mkvextract writes them still compressed: ours reads them
// back, so the compressed film gives the same file as the plain one.
TEST_F(StreamExportInterop, CompressedWebVttKeepsItsCueSettings) {
    const std::string compressed = ReadText(Ours({"mkvmerge_compressed.mkv", 4, "vtt"}));
    const std::string plain = ReadText(Ours({"mkvmerge_streams.mkv", 7, "vtt"}));
    EXPECT_NE(plain.find("align:start line:10%"), std::string::npos) << plain;
    EXPECT_EQ(compressed, plain);
}

// Theora goes into Ogg, which mkvextract writes with pages of its own:
// ffmpeg decodes ours to the same pictures at the same times as the track.
TEST_F(StreamExportInterop, TheoraInOggDecodesToTheTracksPictures) {
    auto Frames = [](const std::string& input) {
        const auto run = RunSeparated("ffmpeg -v error " + input + " -f framemd5 -");
        EXPECT_EQ(run.status, 0) << run.err;
        std::string lines;
        for (size_t at = 0, end; at < run.out.size(); at = end + 1) {
            end = run.out.find('\n', at);
            if (end == std::string::npos) end = run.out.size();
            if (run.out[at] != '#') lines += run.out.substr(at, end - at + 1);
        }
        return lines;
    };
    for (const char* film : {"ffmpeg_theora.mkv", "mkvmerge_theora.mkv"}) {
        const StreamCase c{film, 1, "ogv"};
        const fs::path ours = Ours(c);
        const std::string decoded = Frames("-i " + Quoted(ours.string())), original = Frames("-i " + Quoted(Media(film).string()) + " -map 0:0");
        EXPECT_GT(std::count(original.begin(), original.end(), '\n'), 40) << film;  // 2 s at 25 fps
        EXPECT_EQ(decoded, original) << film;
        EXPECT_TRUE(ReadText(ours).starts_with(std::string("OggS"))) << film;
    }
}

// Several tracks from one walk of the file, each what mkvextract writes of it
// in one call of its own.
TEST_F(StreamExportInterop, OneWalkWritesEachTrackAsMkvextractDoes) {
    const struct {
        const char* file;
        std::vector<int> tracks;
    } films[] = {
        {"ffmpeg_streams.mkv", {1, 2, 3, 4, 5}},
        {"mkvmerge_streams.mkv", {1, 2, 3, 4, 6}},
        {"mkvmerge_compressed.mkv", {1, 3, 5}},
        {"mkvmerge_audio_forms.mkv", {1, 2, 3, 4, 5, 6, 7, 8, 10}},  // all but its Opus (its serial number is ours)
    };
    for (const auto& film : films) {
        const fs::path folder = Output(std::string("one-walk-") + film.file);
        fs::create_directories(folder);
        std::string ours, theirs;
        for (int t : film.tracks) {
            ours += (ours.empty() ? "" : ",") + std::to_string(t) + ":" + (folder / ("ours" + std::to_string(t))).string();
            theirs += " " + std::to_string(t - 1) + ":" + Quoted((folder / ("theirs" + std::to_string(t))).string());
        }
        const auto run = Quillon("export " + Quoted(Media(film.file).string()) + " --tracks " + Quoted(ours) + " --overwrite");
        EXPECT_EQ(run.status, 0) << film.file << "\n" << run.out << run.err;
        const auto extract = RunSeparated("mkvextract " + Quoted(Media(film.file).string()) + " tracks" + theirs);
        ASSERT_EQ(extract.status, 0) << extract.out << extract.err;
        for (int t : film.tracks) {
            const std::string a = ReadText(folder / ("ours" + std::to_string(t))), b = ReadText(folder / ("theirs" + std::to_string(t)));
            EXPECT_FALSE(a.empty()) << film.file << " track " << t;
            EXPECT_TRUE(a == b) << film.file << " track " << t << ": " << a.size() << " bytes against " << b.size();
        }
    }
}

// Each track in its own form: PCM of every kind as WAVE, the same samples as
// ffmpeg decodes from the film.
TEST_F(StreamExportInterop, OneWalkWritesPcmAsWave) {
    const fs::path folder = Output("one-walk-pcm");
    const auto run = Quillon("export " + Quoted(Media("ffmpeg_wav.mkv").string()) + " --tracks 1,2,3,4,5,6,7,8 -o " +
                             Quoted(folder.string()));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto samples = [](const std::string& input) {
        return RunSeparated("ffmpeg -nostdin -v error " + input + " -c:a pcm_f64le -f f64le -").out;
    };
    for (int t : {3, 4, 5, 6}) {  // big- and little-endian integers, floats, 24 bits
        const fs::path wav = folder / ("ffmpeg_wav.track" + std::to_string(t) + ".wav");
        const std::string ours = samples("-i " + Quoted(wav.string())),
                          theirs = samples("-i " + Quoted(Media("ffmpeg_wav.mkv").string()) + " -map 0:" + std::to_string(t - 1));
        EXPECT_GT(theirs.size(), 10000u) << t;
        EXPECT_TRUE(ours == theirs) << "track " << t << ": " << ours.size() << " bytes against " << theirs.size();
    }
}

// A track with no form of its own costs only its own file: the others are
// written, the track is named, and the run ends with exit status 1.
TEST_F(StreamExportInterop, OneWalkPassesOverATrackWithNoFormOfItsOwn) {
    const fs::path folder = Output("one-walk-vfw");
    const auto run = Quillon("export " + Quoted(Media("ffmpeg_mp42_aac.mkv").string()) + " --tracks 1,2 -o " +
                             Quoted(folder.string()) + " --lang eng");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("the track has no form to export in one pass: 1 (V_MS/VFW/FOURCC)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("track not written: 1"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder / "ffmpeg_mp42_aac.track1.m4v"));
    EXPECT_GT(fs::file_size(folder / "ffmpeg_mp42_aac.track2.aac"), 1000u);
    // A type asked for by name that a track cannot take is a mistake in the command: nothing is written.
    const auto asked = Quillon("export " + Quoted(Media("ffmpeg_mp42_aac.mkv").string()) + " --tracks 1,2 --as aac -o " +
                               Quoted((folder / "asked").string()) + " --lang eng");
    EXPECT_EQ(asked.status, 2) << asked.out << asked.err;
    EXPECT_FALSE(fs::exists(folder / "asked" / "ffmpeg_mp42_aac.track2.aac"));
}

// A film cut short: every track still gets the whole blocks it has, and the
// run says the file was damaged (exit 1); without -o names the tracks beside it.
TEST_F(StreamExportInterop, ACutFilmGivesEveryTrackItsWholeBlocks) {
    const fs::path cut = Output("cut-streams.mkv");
    fs::copy_file(Media("mkvmerge_streams.mkv"), cut);
    fs::resize_file(cut, fs::file_size(cut) * 3 / 5);
    const auto run = Quillon("export " + Quoted(cut.string()) + " --tracks 1,2,6");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    for (const char* name : {"cut-streams.track1.h264", "cut-streams.track2.h265"})
        EXPECT_GT(fs::file_size(cut.parent_path() / name), 1000u) << name;
    const fs::path wholeStream = Output("full-1.h264");
    const auto full = RunSeparated("mkvextract " + Quoted(Media("mkvmerge_streams.mkv").string()) + " tracks 0:" +
                                   Quoted(wholeStream.string()));
    ASSERT_EQ(full.status, 0);
    // Again without --overwrite: each track whose output is there is told by its number, nothing replaced.
    const auto again = Quillon("export " + Quoted(cut.string()) + " --tracks 1,2 --lang eng");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("track not written: 1: " + (cut.parent_path() / "cut-streams.track1.h264").string()), std::string::npos)
        << again.err;
    EXPECT_NE(again.err.find("track not written: 2: "), std::string::npos) << again.err;
    // What was written is the start of the whole film's stream: nothing invented at the cut.
    const std::string part = ReadText(cut.parent_path() / "cut-streams.track1.h264"), whole = ReadText(wholeStream);
    EXPECT_LT(part.size(), whole.size());
    EXPECT_EQ(whole.compare(0, part.size(), part), 0);
}

}  // namespace
}  // namespace quillon::stream_export_interop
