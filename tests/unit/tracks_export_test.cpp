// Several tracks exported in one walk of the file: each into its own output,
// a track that is refused or damaged costing only its own file.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/generated/element_ids.h"
#include "export/adts_writer.h"
#include "export/annexb_writer.h"
#include "export/audio_stream_writer.h"
#include "export/export_driver.h"
#include "export/srt_writer.h"
#include "reader/open_file.h"
#include "save/save_command.h"
#include "support/export_helpers.h"
#include "support/scan_helpers.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

ByteVec Cluster(uint64_t time, const std::vector<ByteVec>& blocks) {
    std::vector<ByteVec> children = {Uint(kTimeCode, time)};
    children.insert(children.end(), blocks.begin(), blocks.end());
    return MasterOf(kCluster, children);
}
ByteVec TextGroup(uint64_t track, int16_t tc, const std::string& text, uint64_t duration) {
    return Master(kBlockGroup, {Element(kBlock, BlockPayload(track, tc, 0x00, ByteVec(text.begin(), text.end()))),
                                Uint(kBlockDuration, duration)});
}

struct Exports {
    std::vector<SaveOutcome> outcomes;
    std::vector<ByteVec> bytes;  // empty where no file was left
    ExportHost host;
};

// Scans `file`, cuts `cutBytes` off its end (the file shrank after it was
// read), then exports the planned tracks beside it.
void ExportTracks(const ByteVec& file, const std::vector<std::pair<std::string, TrackWriterMaker>>& tracks, Exports& run,
                  size_t cutBytes = 0, int stopAfterPolls = -1) {
    TempFile in(file);
    Document doc;
    doc.sourcePath = in.path();
    CaptureHost scanHost;
    CheckContainer(doc, scanHost, true);
    FinishContainerCheck(doc, scanHost, true);
    ASSERT_TRUE(prepare2export(doc, scanHost));
    if (cutBytes) fs::resize_file(in.path(), file.size() - cutBytes);
    std::vector<TrackExportPlan> plans;
    for (const auto& [number, make] : tracks) plans.push_back({number, make, in.path() + ".track" + number});
    run.host.stopAfterPolls = stopAfterPolls;
    run.outcomes = RunTracksExport(doc, run.host, plans, false);
    for (const TrackExportPlan& p : plans) {
        run.bytes.push_back(fs::exists(p.outputPath) ? ReadAll(p.outputPath) : ByteVec());
        fs::remove(p.outputPath);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(in.path()).parent_path()))
        EXPECT_EQ(entry.path().string().find(fs::path(in.path()).filename().string() + ".track"), std::string::npos)
            << "left behind: " << entry.path();
}

// AC-3 track 1, SRT track 2, H.264 track 3 whose CodecPrivate is no avcC;
// blocks of the three interleaved over two clusters.
ByteVec ThreeTracks() {
    return MatroskaFile(
        {InfoMaster({Uint(kTimecodeScale, 1000000)}),
         Master(kTracks, {TrackEntry(1, 2, "A_AC3"), TrackEntry(2, 0x11, "S_TEXT/UTF8"),
                          TrackEntry(3, 1, "V_MPEG4/ISO/AVC", {Binary(kCodecPrivate, {9, 9})})}),
         Cluster(0, {SimpleBlock(1, 0, 0x80, Numbered(300, 1)), SimpleBlock(3, 0, 0x80, Numbered(50, 7)),
                     TextGroup(2, 10, "one", 500), SimpleBlock(1, 32, 0x80, Numbered(300, 2))}),
         Cluster(1000, {SimpleBlock(1, 0, 0x80, Numbered(300, 3)), TextGroup(2, 5, "two", 400)})});
}

TEST(TracksExport, EveryTrackGetsItsOwnFileFromOneWalk) {
    Exports run;
    ExportTracks(ThreeTracks(), {{"2", MakeSrtWriter}, {"1", MakeAudioStreamWriter}}, run);
    ASSERT_EQ(run.outcomes, (std::vector<SaveOutcome>{SaveOutcome::Written, SaveOutcome::Written}));
    EXPECT_EQ(std::string(run.bytes[0].begin(), run.bytes[0].end()),
              "1\r\n00:00:00,010 --> 00:00:00,510\r\none\r\n\r\n2\r\n00:00:01,005 --> 00:00:01,405\r\ntwo\r\n\r\n");
    ByteVec ac3 = Numbered(300, 1);
    for (uint8_t k : {2, 3}) {
        const ByteVec f = Numbered(300, k);
        ac3.insert(ac3.end(), f.begin(), f.end());
    }
    EXPECT_TRUE(run.bytes[1] == ac3);
}

TEST(TracksExport, ARefusedTrackCostsOnlyItsOwnFile) {
    Exports run;
    ExportTracks(ThreeTracks(), {{"3", MakeAvcWriter}, {"1", MakeAudioStreamWriter}, {"9", MakeAudioStreamWriter}}, run);
    EXPECT_EQ(run.outcomes[0], SaveOutcome::NothingWritten);
    const auto& asked = run.host.asked;
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), "CodecPrivate дорожки H.264 не читается (нужна запись avcC). Экспорт прерван.") != asked.end() ||
                run.host.HasLine("CodecPrivate дорожки H.264 не читается (нужна запись avcC). Экспорт прерван."));
    EXPECT_EQ(run.outcomes[1], SaveOutcome::Written);
    EXPECT_EQ(run.bytes[1].size(), 900u);
    EXPECT_EQ(run.outcomes[2], SaveOutcome::NothingWritten);  // no such track: no block
    EXPECT_TRUE(run.bytes[0].empty() && run.bytes[2].empty());
}

TEST(TracksExport, ACutFileWritesEveryWholeBlockAndCountsTheRestPerTrack) {
    Exports run;
    // The last block (track 2's "two") loses its end; track 1 is whole.
    ExportTracks(ThreeTracks(), {{"1", MakeAudioStreamWriter}, {"2", MakeSrtWriter}}, run, 8);
    EXPECT_EQ(run.outcomes[0], SaveOutcome::Written);
    EXPECT_EQ(run.bytes[0].size(), 900u);
    EXPECT_EQ(run.outcomes[1], SaveOutcome::WrittenWithWarnings);
    EXPECT_EQ(std::string(run.bytes[1].begin(), run.bytes[1].end()), "1\r\n00:00:00,010 --> 00:00:00,510\r\none\r\n\r\n");
    EXPECT_TRUE(run.host.HasLine("• блоков пропущено (в исходном файле они не целые): 1"));
}

TEST(TracksExport, AStopLeavesNoFileOfAnyTrack) {
    std::vector<ByteVec> blocks;
    for (int k = 0; k < 3000; ++k) blocks.push_back(SimpleBlock(1 + k % 2, static_cast<int16_t>(k), 0x80, Numbered(20, 1)));
    const ByteVec file = MatroskaFile({InfoMaster({Uint(kTimecodeScale, 1000000)}),
                                       Master(kTracks, {TrackEntry(1, 2, "A_AC3"), TrackEntry(2, 2, "A_AC3")}), Cluster(0, blocks)});
    Exports run;
    ExportTracks(file, {{"1", MakeAudioStreamWriter}, {"2", MakeAudioStreamWriter}}, run, 0, 2);
    EXPECT_EQ(run.outcomes, (std::vector<SaveOutcome>{SaveOutcome::Stopped, SaveOutcome::Stopped}));
    EXPECT_TRUE(run.bytes[0].empty() && run.bytes[1].empty());
}

}  // namespace
}  // namespace quillon::test
