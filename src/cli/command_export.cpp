// quillon-cli export IN --track N --as TYPE [-o OUT] [--overwrite]: one track
// as a file of its own.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "export/avi_compatible.h"
#include "export/export_dispatch.h"
#include "core/value_text.h"
#include "export/export_driver.h"
#include "export/track_queries.h"

namespace quillon::cli {
namespace {

// The --as names: the type buttons' captions ("wav" and "wav-mp3" for
// "wav (pcm)" and "wav (mp3)", which would need quoting).
struct TypeName {
    const char* name;
    ExportType type;
};
constexpr TypeName kTypeNames[] = {
    {"ac3", ExportType::Ac3}, {"mp3", ExportType::Mp3}, {"aac", ExportType::Aac}, {"ogg", ExportType::Ogg},
    {"flac", ExportType::Flac}, {"eac3", ExportType::Eac3}, {"dts", ExportType::Dts}, {"truehd", ExportType::TrueHd},
    {"mlp", ExportType::Mlp}, {"opus", ExportType::Opus}, {"caf", ExportType::Caf}, {"wv", ExportType::WavPack},
    {"tta", ExportType::Tta}, {"wav", ExportType::WavPcm}, {"wav-mp3", ExportType::WavMp3}, {"srt", ExportType::Srt}, {"ass", ExportType::Ass}, {"ssa", ExportType::Ass},
    {"h264", ExportType::H264}, {"hevc", ExportType::Hevc}, {"ivf", ExportType::Ivf}, {"ogv", ExportType::Theora}, {"sup", ExportType::Sup},
    {"vtt", ExportType::Vtt}, {"vobsub", ExportType::VobSub}, {"m2v", ExportType::M2v}, {"m4v", ExportType::M4v},
    {"mka", ExportType::Mka}, {"mks", ExportType::Mks},
};

// --as auto: the form the track's codec has of its own.
constexpr const char* kAutoType = "auto";

const TypeName* FindTypeName(const std::string& name) {
    for (const TypeName& t : kTypeNames)
        if (name == t.name) return &t;
    return nullptr;
}

OfferedTypes OfferedFor(const Document& doc, const Track& track, bool askDecoders = true) {
    if (track.typeText == "AUDIO") return ActivateAudioTypes(doc, askDecoders);
    if (track.typeText == "SUBTITLES") return ActivateSubsTypes(doc);
    if (track.typeText == "VIDEO") return ActivateVideoTypes(doc);
    return {};
}

std::string NameOf(ExportType type, const OfferedTypes& offered) {
    if (type == ExportType::Ass) return offered.assCaption;
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return t.name;
    return {};
}

// The --as names the track offers, as its type buttons would (without asking
// the decoders, all but "wav" for a codec only a decoder makes PCM of).
std::vector<std::string> OfferedNames(const Document& doc, const Track& track, bool askDecoders = true) {
    const OfferedTypes offered = OfferedFor(doc, track, askDecoders);
    std::vector<std::string> names;
    for (ExportType type : offered.types) names.push_back(NameOf(type, offered));
    return names;
}

// The --as name of the track's natural form; empty when its codec has none.
std::string NaturalName(const Document& doc, const Track& track) {
    const ExportType type = NaturalExportType(TrackCodecId(doc.lista, track.numberText),
                                              TrackCodecPrivate(doc, track.numberText));
    return type == ExportType::None ? std::string() : NameOf(type, OfferedFor(doc, track, false));
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

// --as avi --tracks V[,A]: the conversion of the file with those tracks ticked.
int RunAviConvert(const Command& self, const Arguments& args, TerminalHost& host) {
    const auto list = args.Value("--tracks");
    if (!list) return UsageError(self, host, "--tracks", "не указаны треки");
    Document doc;
    if (const int status = OpenForSave(doc, host, args.Operands()[0]); status != kGoOn) return status;
    std::vector<std::string> numbers;
    std::stringstream in(*list);
    for (std::string item; std::getline(in, item, ',');) numbers.push_back(item);
    for (Track& t : doc.tatra) t.selectMark = "";
    for (const std::string& n : numbers) {
        const auto row = std::find_if(doc.tatra.begin(), doc.tatra.end(), [&](const Track& t) { return t.numberText == n; });
        if (row == doc.tatra.end()) {
            std::fprintf(stderr, "%s %s\n", host.Tr("нет такого трека:").c_str(), n.c_str());
            return kExitUsage;
        }
        row->selectMark = "y";
    }
    if (!AVIcompatible(doc.tatra))
        return UsageError(self, host, "--tracks " + *list, "в AVI идут один видеотрек и не больше одного звукового");

    SaveRequest request;
    request.job = AviJob{};
    request.overwriteConfirmed = args.Has("--overwrite");
    request.outputPath = args.Value("-o").value_or(makeOutFN(ChangeOutExt(doc.sourcePath, ".avi")));
    if (!prepare2export(doc, host)) return kExitFailed;
    return SaveExitStatus(SaveCommand(doc, host, request), doc, request.outputPath, host);
}

// "N" or "N:PATH" items of --tracks, in their order.
struct TrackItem {
    std::string number;
    std::string path;  // empty: named in the output folder
};
bool ParseTrackItems(const std::string& list, std::vector<TrackItem>& items) {
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t colon = item.find(':');
        TrackItem t{item.substr(0, colon), colon == std::string::npos ? std::string() : item.substr(colon + 1)};
        if (!ParseUnsigned(t.number) || (colon != std::string::npos && t.path.empty())) return false;
        items.push_back(std::move(t));
    }
    return !items.empty();
}

// --tracks 1,2,5 [-o DIR] or --tracks 1:OUT,2:OUT: every track in its own
// form (or all in the --as type) from one walk of the file.
int RunTracksExportCommand(const Command& self, const Arguments& args, TerminalHost& host, const std::string& typeName) {
    namespace fs = std::filesystem;
    std::vector<TrackItem> items;
    if (!ParseTrackItems(*args.Value("--tracks"), items))
        return UsageError(self, host, "--tracks " + *args.Value("--tracks"), "нужно N[,N...] или N:ФАЙЛ[,N:ФАЙЛ...]");
    Document doc;
    if (const int status = OpenForSave(doc, host, args.Operands()[0]); status != kGoOn) return status;
    const fs::path folder = args.Value("-o") ? fs::path(*args.Value("-o")) : fs::path(doc.sourcePath).parent_path();
    std::error_code error;
    if (args.Value("-o") && !fs::is_directory(folder, error) && !fs::create_directories(folder, error))
        return UsageError(self, host, "-o " + folder.string(), "папку не создать");

    std::vector<TrackExportPlan> plans;
    std::vector<std::string> formless;  // tracks --as auto found no form for
    for (const TrackItem& item : items) {
        const Track* track = nullptr;
        // Each track is looked at as if it alone were ticked (the offers go by the ticked track).
        for (Track& t : doc.tatra) {
            t.selectMark = t.numberText == item.number ? "y" : "";
            if (!t.selectMark.empty()) track = &t;
        }
        if (!track) {
            std::fprintf(stderr, "%s %s\n", host.Tr("нет такого трека:").c_str(), item.number.c_str());
            return kExitUsage;
        }
        const std::string name = typeName == kAutoType ? NaturalName(doc, *track) : typeName;
        const std::vector<std::string> offered = OfferedNames(doc, *track, name == "wav");
        const TypeName* chosen = FindTypeName(name);
        if (name.empty() || !chosen || std::find(offered.begin(), offered.end(), name) == offered.end() ||
            !FindTrackWriterMaker(chosen->type)) {
            std::fprintf(stderr, "%s %s (%s)\n", host.Tr("у трека нет формата для выгрузки в одном проходе:").c_str(),
                         item.number.c_str(), TrackCodecId(doc.lista, item.number).c_str());
            // A type named in the command that a track cannot take is a
            // mistake to fix before the walk; a track the automatic choice
            // finds no form for costs only its own file.
            if (typeName != kAutoType) return kExitUsage;
            formless.push_back(item.number);
            continue;
        }
        const std::string extension = ExportExtension(chosen->type, chosen->type == ExportType::Ass ? name : "ass");
        const std::string path = !item.path.empty() ? item.path
                                 : (folder / (fs::path(doc.sourcePath).stem().string() + ".track" + item.number + extension)).string();
        plans.push_back({item.number, FindTrackWriterMaker(chosen->type), path});
    }
    for (Track& t : doc.tatra) t.selectMark = "y";
    for (const std::string& number : formless)
        std::fprintf(stderr, "%s %s\n", host.Tr("трек не записан:").c_str(), number.c_str());
    if (plans.empty()) return kExitFailed;
    if (!prepare2export(doc, host)) return kExitFailed;

    const std::vector<SaveOutcome> outcomes = RunTracksExport(doc, host, plans, args.Has("--overwrite"));
    int status = formless.empty() ? kExitOk : kExitFailed;
    for (size_t k = 0; k < plans.size(); ++k) {
        const bool written = outcomes[k] == SaveOutcome::Written || outcomes[k] == SaveOutcome::WrittenWithWarnings;
        if (written) std::printf("%s\n", plans[k].outputPath.c_str());
        // Each writer's own message does not say which track it was about.
        else std::fprintf(stderr, "%s %s: %s\n", host.Tr("трек не записан:").c_str(), plans[k].numberText.c_str(),
                          plans[k].outputPath.c_str());
        if (outcomes[k] != SaveOutcome::Written || doc.damagedPlaces > 0) status = kExitFailed;
        if (outcomes[k] == SaveOutcome::Stopped) status = kExitInterrupted;
    }
    std::printf("%s\n", status == kExitOk ? "r e a d y" : status == kExitInterrupted ? "a b o r t e d" : host.Tr("• завершено с предупреждениями (строки журнала выше)").c_str());
    return status;
}

}  // namespace

int RunExport(const Command& self, const Arguments& args, TerminalHost& host) {
    if (!args.ValuesInOrder(ExportDataOptions()).empty()) return RunExportData(self, args, host);
    const auto trackNumber = args.Value("--track");
    auto typeName = args.Value("--as");
    // Several tracks go to their own forms unless told otherwise.
    if (!typeName && args.Value("--tracks")) typeName = kAutoType;
    if (!typeName) return UsageError(self, host, "--as", "не указан тип выгрузки");
    if (*typeName == "avi") return RunAviConvert(self, args, host);
    if (args.Value("--tracks")) return RunTracksExportCommand(self, args, host, *typeName);
    if (!trackNumber) return UsageError(self, host, "--track", "не указан трек");
    const bool automatic = *typeName == kAutoType;
    if (!automatic && !FindTypeName(*typeName))
        return UsageError(self, host, "--as " + *typeName, "неизвестный тип выгрузки");

    Document doc;
    if (const int status = OpenForSave(doc, host, args.Operands()[0]); status != kGoOn) return status;

    // Only the chosen track takes part, as when it alone is ticked.
    const Track* track = nullptr;
    for (Track& t : doc.tatra) {
        const bool it = !track && t.numberText == *trackNumber;
        t.selectMark = it ? "y" : "";
        if (it) track = &t;
    }
    if (!track) {
        std::fprintf(stderr, "%s %s\n", host.Tr("нет такого трека:").c_str(), trackNumber->c_str());
        return kExitUsage;
    }
    if (automatic) {
        typeName = NaturalName(doc, *track);
        if (typeName->empty()) {
            std::fprintf(stderr, "%s %s\n", host.Tr("у кодека трека нет своего формата для выгрузки:").c_str(),
                         TrackCodecId(doc.lista, track->numberText).c_str());
            return kExitUsage;
        }
    }
    const TypeName* chosen = FindTypeName(*typeName);
    std::vector<std::string> offered = OfferedNames(doc, *track, *typeName == "wav");
    if (std::find(offered.begin(), offered.end(), *typeName) == offered.end()) {
        offered = OfferedNames(doc, *track);
        if (offered.empty())
            std::fprintf(stderr, "%s %s\n", host.Tr("этот трек нельзя выгрузить отдельно:").c_str(), trackNumber->c_str());
        else
            std::fprintf(stderr, "%s %s\n", host.Tr("этот тип не подходит треку; трек можно выгрузить как:").c_str(),
                         Joined(offered).c_str());
        return kExitUsage;
    }

    SaveRequest request;
    const std::string assExtension = chosen->type == ExportType::Ass ? chosen->name : "ass";
    request.job = ExportJob(chosen->type, assExtension, RemuxOptions{});
    request.overwriteConfirmed = args.Has("--overwrite");
    request.outputPath = args.Value("-o").value_or(
        makeOutFN(ChangeOutExt(doc.sourcePath, ExportExtension(chosen->type, assExtension))));
    if (!prepare2export(doc, host)) return kExitFailed;

    return SaveExitStatus(SaveCommand(doc, host, request), doc, request.outputPath, host);
}

}  // namespace quillon::cli
