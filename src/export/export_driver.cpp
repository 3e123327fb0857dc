#include "export/export_driver.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "core/value_text.h"
#include "export/frame_decoding.h"
#include "reader/element_queries.h"

#include "core/save_files.h"

namespace quillon {
namespace {

const char* MissingTrackText(TrackKind kind) {
    switch (kind) {
        case TrackKind::Audio: return "надо отметить звуковую дорожку";
        case TrackKind::Subtitles: return "надо отметить дорожку с титрами";
        case TrackKind::Video: break;
    }
    return "надо отметить видеодорожку";
}

std::string CheckedTrackNumber(const TrackTable& tatra, TrackKind kind) {
    switch (kind) {
        case TrackKind::Audio: return GetActiveAudioTrackNumber(tatra);
        case TrackKind::Subtitles: return GetActiveSubsTrackNumber(tatra);
        case TrackKind::Video: break;
    }
    return GetActiveVideoTrackNumber(tatra);
}

ExportTrack DescribeTrack(const Document& doc, const std::string& number, const FrameDecoding& decoding) {
    ExportTrack track;
    track.numberText = number;
    track.codecId = TrackCodecId(doc.lista, number);
    if (const tTrackEntry* entry = TrackEntryRecord(doc.mkv, number)) {
        track.codecPrivate = DecodedCodecPrivate(entry, decoding);
        if (entry->pixelWidth.present) track.pixelWidth = entry->pixelWidth.value;
        if (entry->pixelHeight.present) track.pixelHeight = entry->pixelHeight.value;
        if (entry->defaultDuration.present) track.defaultDuration = entry->defaultDuration.value;
        if (entry->languageBCP47.present && !entry->languageBCP47.value.empty()) track.language = entry->languageBCP47.value;
        else if (entry->language.present && !entry->language.value.empty()) track.language = entry->language.value;
    }
    track.audio = TrackAudioParams(doc.lista, number);
    track.timecodeScale = static_cast<int64_t>(ListTimecodeScale(doc.lista));
    if (doc.mkv.info.duration.present && doc.mkv.info.duration.value > 0)
        track.durationSeconds = double(doc.mkv.info.duration.value) * double(TimecodeScaleOf(doc.mkv)) / 1e9;
    return track;
}

SaveOutcome Refuse(Host& host, const char* rus, std::string_view detail = {}) {
    if (rus) host.Inform(rus, detail);
    return SaveOutcome::NothingWritten;
}

SaveOutcome Refuse(Host& host, const TrackWriter& writer) { return Refuse(host, writer.failure(), writer.failureDetail()); }

// The second file of a two-file format, once the first is in place; when it
// cannot be written the first goes too, so no half of the pair is left.
SaveOutcome WriteCompanion(Host& host, const TrackWriter& writer, const std::string& blocksPath,
                           const std::string& path, SaveOutcome outcome) {
    const std::string bytes = writer.CompanionBytes();
    if (const std::string failure = WriteWholeFile(path, bytes.data(), bytes.size()); !failure.empty()) {
        std::error_code ec;
        std::filesystem::remove(blocksPath, ec);
        host.AddLog("• файл не записан: ", failure);
        host.Inform("Файл не записан: ", failure);
        return SaveOutcome::Failed;
    }
    host.AddLog("• записан файл: ", path + " (" + std::to_string(bytes.size()) + " " + host.Tr("байт") + ")");
    return outcome;
}

}  // namespace

bool LogUndecodableBlocks(Host& host, uint64_t count) {
    if (count > 0) host.AddLog("• блоков пропущено (сжатые кадры повреждены и не распаковываются): ", std::to_string(count));
    return count > 0;
}

namespace {

// One output of an export: its writer, its files and what came of it.
struct TrackOutput {
    std::string number;
    uint64_t track = 0;
    std::string path;       // where the blocks go
    std::string companion;  // the second file of a two-file format; empty for none
    TrackWriter* writer = nullptr;
    FrameDecoding decoding;
    std::unique_ptr<SaveFiles> files;
    std::unique_ptr<ExportSink> sink;
    uint64_t blocks = 0;
    std::optional<SaveOutcome> ended;  // set when it ended before the walk was over (refused, failed)
};

// Everything before the walk; the outcome of a refusal (told), or nullopt.
std::optional<SaveOutcome> OpenTrackOutput(Document& doc, Host& host, TrackOutput& o, bool overwriteConfirmed) {
    // An added track's blocks live in other files until a new file is saved.
    for (const Track& t : doc.tatra)
        if (t.numberText == o.number && t.entryIndex == Track::kNotInSource)
            return Refuse(host, "Добавленная дорожка ещё не в файле: сначала сохраните новый файл.");
    if (!ReadFrameDecoding(doc.lista, o.number, o.decoding))
        return Refuse(host, "Кадры дорожки зашифрованы или сжаты неизвестным способом: их нельзя выгрузить.");
    if (!o.writer->Prepare(DescribeTrack(doc, o.number, o.decoding))) return Refuse(host, *o.writer);
    o.track = TextToUInt64(o.number);
    o.companion = o.writer->CompanionPath(o.path);
    o.path = o.writer->BlocksPath(o.path);
    // One question for a pair: when the first file is new, it is the second that would be replaced.
    std::error_code ec;
    if (!overwriteConfirmed && !o.companion.empty() && !std::filesystem::exists(o.path, ec) &&
        std::filesystem::exists(o.companion, ec)) {
        if (!host.Ask("Файл с таким именем уже существует.\r\nПерезаписать?")) return SaveOutcome::NothingWritten;
        overwriteConfirmed = true;
    }
    o.files = std::make_unique<SaveFiles>();
    if (const auto refused = OpenSaveFiles(doc.sourcePath, o.path, overwriteConfirmed, host, *o.files)) return *refused;
    o.sink = std::make_unique<ExportSink>(o.files->output, o.files->source);
    if (!o.writer->Begin(*o.sink)) return Refuse(host, *o.writer);
    return std::nullopt;
}

// Everything after the walk: the end of the output, and the file put in place.
SaveOutcome CloseTrackOutput(Host& host, TrackOutput& o, bool leftOut) {
    // A file with nothing of the track in it would pass for a successful export.
    if (o.blocks == 0) return Refuse(host, "В дорожке нет ни одного блока: файл не записан.");
    const bool finished = o.writer->Finish(*o.sink);
    // An output that failed on the way is told with the system's reason,
    // whatever the writer made of the writes it could not finish.
    if (!o.sink->Flush() || o.files->output.Failed()) return CommitSaveFiles(*o.files, o.path, host, SaveOutcome::Failed);
    if (!finished) return Refuse(host, *o.writer);
    o.writer->Report(host);
    const bool warned = leftOut || o.writer->HasWarnings();
    const SaveOutcome outcome = CommitSaveFiles(*o.files, o.path, host, warned ? SaveOutcome::WrittenWithWarnings : SaveOutcome::Written);
    if (o.companion.empty() || outcome == SaveOutcome::Failed) return outcome;
    return WriteCompanion(host, *o.writer, o.path, o.companion, outcome);
}

struct HideProgress {
    Host& host;
    ~HideProgress() { host.ProgressHide(); }
};

// One walk over the blocks of every open output's track, each block handed
// to its track's writer. A writer that fails ends its own output only.
WalkStatus WalkTracks(Document& doc, Host& host, std::vector<TrackOutput*>& outputs, BlockWalk*& walkOut,
                      std::unique_ptr<BlockWalk>& holder) {
    std::vector<uint64_t> tracks;
    for (TrackOutput* o : outputs) tracks.push_back(o->track);
    holder = std::make_unique<BlockWalk>(doc.lista, outputs.front()->files->source, tracks, &host);
    BlockWalk& walk = *holder;
    walkOut = &walk;
    // Once the walk reads the frames of one track through the read-ahead, the
    // others' frames lie in the same pieces of the file: copying them from
    // there costs less than mapping the file once more for a writer that
    // would copy runs of it.
    bool anyWantsBytes = false;
    for (TrackOutput* o : outputs) anyWantsBytes = anyWantsBytes || o->writer->WantsBytes();
    for (TrackOutput* o : outputs) {
        walk.SetFrameDecoding(o->track, o->decoding);
        walk.SetBytesWanted(o->track, o->writer->WantsBytes() || (anyWantsBytes && o->writer->TakesBytesAlong()));
    }
    WalkBlock block;
    WalkStatus status;
    while ((status = walk.Next(block)) == WalkStatus::Block) {
        for (TrackOutput* o : outputs) {
            if (o->track != block.track || o->ended) continue;
            ++o->blocks;
            if (!o->writer->Block(block, *o->sink)) o->ended = Refuse(host, *o->writer);
        }
    }
    return status;
}

}  // namespace

SaveOutcome RunTrackExport(Document& doc, Host& host, const ExportRequest& request, TrackKind kind, TrackWriter& writer) {
    TrackOutput o;
    o.number = CheckedTrackNumber(doc.tatra, kind);
    if (o.number.empty()) {
        host.Inform(MissingTrackText(kind));
        return SaveOutcome::NothingWritten;
    }
    o.path = request.outputPath;
    o.writer = &writer;
    if (const auto refused = OpenTrackOutput(doc, host, o, request.overwriteConfirmed)) return *refused;

    host.SetStatus(writer.WalkStatusText());
    const uint64_t rows = doc.lista.size();
    host.ProgressShow(rows + 2);
    host.ProgressTo(0);
    HideProgress hideProgress{host};

    std::vector<TrackOutput*> outputs = {&o};
    BlockWalk* walk = nullptr;
    std::unique_ptr<BlockWalk> holder;
    const WalkStatus status = WalkTracks(doc, host, outputs, walk, holder);
    if (o.ended) return *o.ended;
    if (status == WalkStatus::Stopped) return SaveOutcome::Stopped;
    // Both counts are told, whichever has any.
    const bool damagedLeftOut = LogLeftOutBlocks(host, doc, walk->LeftOutDamaged(), walk->LeftOutBadTime());
    const bool leftOut = LogUndecodableBlocks(host, walk->LeftOutUndecodable()) || damagedLeftOut;
    host.ProgressTo(rows + 1);
    if (const char* text = writer.EndStatus(); text && o.blocks > 0) host.SetStatus(text);
    return CloseTrackOutput(host, o, leftOut);
}

SaveOutcome RunTrackExport(Document& doc, Host& host, const ExportRequest& request, TrackKind kind, TrackWriterMaker make) {
    const std::unique_ptr<TrackWriter> writer = make(TrackCodecId(doc.lista, CheckedTrackNumber(doc.tatra, kind)));
    return RunTrackExport(doc, host, request, kind, *writer);
}

std::vector<SaveOutcome> RunTracksExport(Document& doc, Host& host, const std::vector<TrackExportPlan>& plans,
                                         bool overwriteConfirmed) {
    std::vector<SaveOutcome> outcomes(plans.size(), SaveOutcome::NothingWritten);
    std::vector<std::unique_ptr<TrackWriter>> writers;
    std::vector<TrackOutput> all(plans.size());
    std::vector<TrackOutput*> open;
    for (size_t k = 0; k < plans.size(); ++k) {
        TrackOutput& o = all[k];
        o.number = plans[k].numberText;
        o.path = plans[k].outputPath;
        writers.push_back(plans[k].makeWriter(TrackCodecId(doc.lista, o.number)));
        o.writer = writers.back().get();
        if (const auto refused = OpenTrackOutput(doc, host, o, overwriteConfirmed)) outcomes[k] = *refused;
        else open.push_back(&o);
    }
    if (open.empty()) return outcomes;

    host.SetStatus("d e m u x i n g");
    const uint64_t rows = doc.lista.size();
    host.ProgressShow(rows + 2);
    host.ProgressTo(0);
    HideProgress hideProgress{host};
    BlockWalk* walk = nullptr;
    std::unique_ptr<BlockWalk> holder;
    const WalkStatus status = WalkTracks(doc, host, open, walk, holder);
    // What the scan could not read is told once; each output counts its own blocks.
    const bool damagedSource = LogLeftOutBlocks(host, doc, 0, 0);
    for (size_t k = 0; k < plans.size(); ++k) {
        TrackOutput& o = all[k];
        if (!o.sink) continue;
        if (o.ended) {
            outcomes[k] = *o.ended;
            continue;
        }
        if (status == WalkStatus::Stopped) {
            outcomes[k] = SaveOutcome::Stopped;
            continue;
        }
        const BlockWalk::LeftOut left = walk->LeftOutOf(o.track);
        const bool damagedLeftOut = LogLeftOutBlockCounts(host, left.damaged, left.badTime);
        const bool leftOut = LogUndecodableBlocks(host, left.undecodable) || damagedLeftOut;
        outcomes[k] = CloseTrackOutput(host, o, damagedSource || leftOut);
    }
    host.ProgressTo(rows + 1);
    return outcomes;
}

}  // namespace quillon
