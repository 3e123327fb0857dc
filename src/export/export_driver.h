// The common frame of every single-track writer: find the checked track,
// ask before replacing the output, open the source, create the output, walk
// the track's blocks and hand each to the writer, finish, and put the file in
// place only when everything went well (a failed or stopped export leaves no
// file behind).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/host.h"
#include "export/block_walk.h"
#include "export/export_sink.h"
#include "export/track_queries.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

enum class TrackKind { Audio, Subtitles, Video };

// What a writer knows of its track before the walk.
struct ExportTrack {
    std::string numberText;
    std::string codecId;
    std::vector<uint8_t> codecPrivate;  // of the model's record of the track
    AudioParams audio;                  // defaults filled in
    uint32_t pixelWidth = 0;            // 0 when the track has none
    uint32_t pixelHeight = 0;
    uint64_t defaultDuration = 0;       // nanoseconds per frame; 0 when the track has none
    int64_t timecodeScale = 1000000;    // nanoseconds per tick
    double durationSeconds = 0;         // the file's Duration; 0 when it has none
    std::string language = "eng";       // LanguageBCP47, else Language, else Matroska's default
};

// One writer per output format, with the same few steps.
class TrackWriter {
public:
    virtual ~TrackWriter() = default;

    // Looks at the track before anything is asked or written; false refuses
    // the export (with the reason in failure()).
    virtual bool Prepare(const ExportTrack& track) {
        (void)track;
        return true;
    }
    // What goes before the blocks.
    virtual bool Begin(ExportSink& out) {
        (void)out;
        return true;
    }
    // One block of the track. False ends the export (reason in failure()).
    virtual bool Block(const WalkBlock& block, ExportSink& out) = 0;
    // What goes after the blocks.
    virtual bool Finish(ExportSink& out) {
        (void)out;
        return true;
    }
    // False for a writer that copies the frames as they are: the walk then
    // reads nothing of them, and the writer passes their place on (PutRange).
    virtual bool WantsBytes() const { return true; }
    // False for a writer that keeps the frames' places until its end (it
    // would hold bytes handed over in memory): the walk gives it bytes only
    // where it must (decoded frames).
    virtual bool TakesBytesAlong() const { return true; }
    // A format kept in two files (VobSub: the .sub the blocks go to, the
    // .idx beside it): where the blocks go for the output the user named,
    // and the name and bytes of the second file, written once the first is
    // in place. No second file where CompanionPath is empty.
    virtual std::string BlocksPath(const std::string& outputPath) const { return outputPath; }
    virtual std::string CompanionPath(const std::string& outputPath) const {
        (void)outputPath;
        return {};
    }
    virtual std::string CompanionBytes() const { return {}; }
    // The status text shown while the blocks are written, and once they are (nullptr: none).
    virtual const char* WalkStatusText() const { return "d e m u x i n g"; }
    virtual const char* EndStatus() const { return "s a v i n g"; }
    // Log lines of a finished export (what was skipped on the way), and
    // whether they make it one completed with warnings.
    virtual void Report(Host& host) const { (void)host; }
    virtual bool HasWarnings() const { return false; }

    // Russian key of the message that explains a refusal; nullptr for none.
    const char* failure() const { return failure_; }
    // What follows the message untranslated (a codec ID, a tag); may be empty.
    const std::string& failureDetail() const { return failureDetail_; }

protected:
    bool Fail(const char* rus, std::string detail = {}) {
        failure_ = rus;
        failureDetail_ = std::move(detail);
        return false;
    }

private:
    const char* failure_ = nullptr;
    std::string failureDetail_;
};

// Makes the writer of one export type for a track of this codec.
using TrackWriterMaker = std::unique_ptr<TrackWriter> (*)(std::string_view codecId);

// Frame bytes [at, at + size) of a block (offsets as in its frameSizes): the
// bytes when the walk read them, else the run of the source they stand in.
inline void PutFrameBytes(ExportSink& out, const WalkBlock& block, uint64_t at, uint64_t size) {
    if (!block.data.empty()) out.Put(block.data.subspan(static_cast<size_t>(at), static_cast<size_t>(size)));
    else out.PutRange(block.framesAt + at, size);
}

// Tells the log how many blocks were left out because their compressed
// frames would not decode; true when any were.
bool LogUndecodableBlocks(Host& host, uint64_t count);

// The export of the first checked track of the kind to request.outputPath.
SaveOutcome RunTrackExport(Document& doc, Host& host, const ExportRequest& request, TrackKind kind, TrackWriter& writer);

// The same with the writer made for the checked track's codec.
SaveOutcome RunTrackExport(Document& doc, Host& host, const ExportRequest& request, TrackKind kind, TrackWriterMaker make);

// One track of an export of several.
struct TrackExportPlan {
    std::string numberText;
    TrackWriterMaker makeWriter = nullptr;
    std::string outputPath;
};
// Every planned track in one walk of the file, each into its own output: a
// track refused or failed ends its own output only. The outcome of each plan,
// in their order.
std::vector<SaveOutcome> RunTracksExport(Document& doc, Host& host, const std::vector<TrackExportPlan>& plans,
                                         bool overwriteConfirmed);

}  // namespace quillon
