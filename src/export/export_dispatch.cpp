#include "export/export_dispatch.h"

#include <algorithm>

#include "export/adts_writer.h"
#include "export/annexb_writer.h"
#include "export/ass_writer.h"
#include "export/audio_stream_writer.h"
#include "export/caf_writer.h"
#include "export/flac_writer.h"
#include "export/ivf_writer.h"
#include "export/ogg_writer.h"
#include "export/opus_writer.h"
#include "export/srt_writer.h"
#include "export/sup_writer.h"
#include "export/theora_writer.h"
#include "export/webvtt_writer.h"
#include "export/vobsub_writer.h"
#include "export/m2v_writer.h"
#include "export/m4v_writer.h"
#include "export/audio_decoder.h"
#include "export/track_queries.h"
#include "export/tta_writer.h"
#include "export/wav_export.h"
#include "export/wavpack_writer.h"
#include "reader/element_queries.h"

namespace quillon {
namespace {

struct TypeRow {
    ExportType type;
    const char* caption;
    const char* extension;
    TrackKind kind;  // of the track the type is for
    ExportWriter write;
    TrackWriterMaker make;
};

// The export of a type whose writer is made from its row: the checked
// track of the row's kind, through the one export driver.
template <ExportType T>
SaveOutcome SaveMade(Document& doc, Host& host, const ExportRequest& request);

// In the order the save command checks the type buttons.
constexpr TypeRow kTypes[] = {
    {ExportType::Ac3, "ac3", ".ac3", TrackKind::Audio, SaveAudioStream, MakeAudioStreamWriter},
    {ExportType::Aac, "aac", ".aac", TrackKind::Audio, SaveADTS, MakeAdtsWriter},
    {ExportType::Ogg, "ogg", ".ogg", TrackKind::Audio, SaveOGG, MakeOggWriter},
    {ExportType::Flac, "flac", ".flac", TrackKind::Audio, SaveFLAC, MakeFlacWriter},
    {ExportType::Eac3, "eac3", ".eac3", TrackKind::Audio, SaveAudioStream, MakeAudioStreamWriter},
    {ExportType::Dts, "dts", ".dts", TrackKind::Audio, SaveAudioStream, MakeAudioStreamWriter},
    {ExportType::TrueHd, "truehd", ".thd", TrackKind::Audio, SaveAudioStream, MakeAudioStreamWriter},
    {ExportType::Mlp, "mlp", ".mlp", TrackKind::Audio, SaveAudioStream, MakeAudioStreamWriter},
    {ExportType::Opus, "opus", ".opus", TrackKind::Audio, SaveMade<ExportType::Opus>, MakeOpusWriter},
    {ExportType::Caf, "caf", ".caf", TrackKind::Audio, SaveMade<ExportType::Caf>, MakeCafWriter},
    {ExportType::WavPack, "wv", ".wv", TrackKind::Audio, SaveMade<ExportType::WavPack>, MakeWavPackWriter},
    {ExportType::Tta, "tta", ".tta", TrackKind::Audio, SaveMade<ExportType::Tta>, MakeTtaWriter},
    {ExportType::Mp3, "mp3", ".mp3", TrackKind::Audio, SaveAudioStream, MakeAudioStreamWriter},
    {ExportType::WavMp3, "wav (mp3)", ".wav", TrackKind::Audio, Sound2MP3WAV, MakeMp3WavWriter},
    {ExportType::WavPcm, "wav (pcm)", ".wav", TrackKind::Audio, Sound2WAV, MakePcmWavWriter},
    {ExportType::Srt, "srt", ".srt", TrackKind::Subtitles, SaveSRTX, MakeSrtWriter},
    {ExportType::Ass, "ass", ".ass", TrackKind::Subtitles, SaveASS, MakeAssWriter},
    {ExportType::H264, "h264", ".h264", TrackKind::Video, SaveMade<ExportType::H264>, MakeAvcWriter},
    {ExportType::Hevc, "hevc", ".h265", TrackKind::Video, SaveMade<ExportType::Hevc>, MakeHevcWriter},
    {ExportType::Ivf, "ivf", ".ivf", TrackKind::Video, SaveMade<ExportType::Ivf>, MakeIvfWriter},
    {ExportType::Theora, "ogv", ".ogv", TrackKind::Video, SaveMade<ExportType::Theora>, MakeTheoraWriter},
    {ExportType::Sup, "sup", ".sup", TrackKind::Subtitles, SaveMade<ExportType::Sup>, MakeSupWriter},
    {ExportType::Vtt, "vtt", ".vtt", TrackKind::Subtitles, SaveMade<ExportType::Vtt>, MakeWebVttWriter},
    {ExportType::VobSub, "vobsub", ".idx", TrackKind::Subtitles, SaveMade<ExportType::VobSub>, MakeVobSubWriter},
    {ExportType::M2v, "m2v", ".m2v", TrackKind::Video, SaveMade<ExportType::M2v>, MakeM2vWriter},
    {ExportType::M4v, "m4v", ".m4v", TrackKind::Video, SaveMade<ExportType::M4v>, MakeM4vWriter},
    {ExportType::Mka, "mka", ".mka", TrackKind::Audio, nullptr, nullptr},
    {ExportType::Mks, "mks", ".mks", TrackKind::Subtitles, nullptr, nullptr},
    {ExportType::None, "mkv", ".mkv", TrackKind::Video, nullptr, nullptr},
};

const TypeRow& RowOf(ExportType type) {
    for (const TypeRow& row : kTypes)
        if (row.type == type) return row;
    return kTypes[std::size(kTypes) - 1];
}

template <ExportType T>
SaveOutcome SaveMade(Document& doc, Host& host, const ExportRequest& request) {
    return RunTrackExport(doc, host, request, RowOf(T).kind, RowOf(T).make);
}

// Audio buttons by format tag, in their row order after "mka".
struct AudioOffer {
    uint16_t formatTag;
    std::vector<ExportType> types;
};

const std::vector<AudioOffer>& AudioOffers() {
    static const std::vector<AudioOffer> offers = {
        {0x00FF, {ExportType::Aac}},
        {0x2000, {ExportType::Ac3, ExportType::WavPcm}},
        {0x0055, {ExportType::Mp3, ExportType::WavMp3, ExportType::WavPcm}},
        {0x0001, {ExportType::WavPcm}},
        {0x566F, {ExportType::Ogg}},
        {0xF1AC, {ExportType::Flac}},
    };
    return offers;
}

// The natural form of each codec; a CodecID ending in "/" stands for every
// CodecID it begins (the AAC profiles). An audio codec with no format tag of
// its own has its type button offered by this row (`offered`).
struct CodecForm {
    std::string_view codecId;
    ExportType type;
    bool offered = false;
};
constexpr CodecForm kCodecForms[] = {
    {"A_AC3", ExportType::Ac3},
    {"A_MPEG/L3", ExportType::Mp3},
    {"A_AAC", ExportType::Aac},
    {"A_AAC/", ExportType::Aac},
    {"A_FLAC", ExportType::Flac},
    {"A_VORBIS", ExportType::Ogg},
    {"A_EAC3", ExportType::Eac3, true},
    {"A_DTS", ExportType::Dts, true},
    {"A_TRUEHD", ExportType::TrueHd, true},
    {"A_MLP", ExportType::Mlp, true},
    {"A_OPUS", ExportType::Opus, true},
    {"A_ALAC", ExportType::Caf, true},
    {"A_WAVPACK4", ExportType::WavPack, true},
    {"A_TTA1", ExportType::Tta, true},
    {"A_PCM/", ExportType::WavPcm},  // integers of either byte order and floats
    {"S_TEXT/UTF8", ExportType::Srt},
    {"S_TEXT/ASS", ExportType::Ass},
    {"S_TEXT/SSA", ExportType::Ass},
    {"V_MPEG4/ISO/AVC", ExportType::H264},
    {"V_MPEGH/ISO/HEVC", ExportType::Hevc},
    {"V_VP8", ExportType::Ivf},
    {"V_VP9", ExportType::Ivf},
    {"V_AV1", ExportType::Ivf},
    {"V_THEORA", ExportType::Theora},
    {"S_HDMV/PGS", ExportType::Sup},
    {"S_TEXT/WEBVTT", ExportType::Vtt},
    {"S_VOBSUB", ExportType::VobSub},
    {"V_MPEG1", ExportType::M2v},
    {"V_MPEG2", ExportType::M2v},
    {"V_MPEG4/ISO/SP", ExportType::M4v},
    {"V_MPEG4/ISO/ASP", ExportType::M4v},
    {"V_MPEG4/ISO/AP", ExportType::M4v},
};

std::vector<uint8_t> CodecPrivateOf(const Document& doc, const std::string& number) { return TrackCodecPrivate(doc, number); }

}  // namespace

ExportType NaturalExportType(std::string_view codecId, std::span<const uint8_t> codecPrivate) {
    for (const CodecForm& form : kCodecForms) {
        const bool family = form.codecId.ends_with('/');
        if (family ? codecId.starts_with(form.codecId) : codecId == form.codecId) return form.type;
    }
    // A VfW track's codec is named by the FourCC of its BITMAPINFOHEADER.
    if (codecId == "V_MS/VFW/FOURCC" && VfwHoldsMpeg4Visual(codecPrivate)) return ExportType::M4v;
    return ExportType::None;
}

ExportPanel ChooseExportPanel(const TrackTable& tatra) {
    if (OneAudioTrackCheckedOnly(tatra)) return ExportPanel::Audio;
    if (OneSubsTrackCheckedOnly(tatra)) return ExportPanel::Subtitles;
    if (OneVideoTrackCheckedOnly(tatra)) return ExportPanel::Video;
    return ExportPanel::None;
}

const char* PanelExtension(ExportPanel panel) {
    return panel == ExportPanel::Audio ? ".mka" : panel == ExportPanel::Subtitles ? ".mks" : ".mkv";
}

bool OfferedTypes::Offers(ExportType type) const { return std::find(types.begin(), types.end(), type) != types.end(); }

OfferedTypes ActivateAudioTypes(const Document& doc, bool askDecoders) {
    OfferedTypes offered;
    const int index = GetActiveAudioTrackIndex(doc.tatra);
    if (index < 0) return offered;
    offered.types.push_back(ExportType::Mka);
    for (const AudioOffer& offer : AudioOffers())
        if (offer.formatTag == doc.tatra[index].formatTag)
            offered.types.insert(offered.types.end(), offer.types.begin(), offer.types.end());
    const std::string codec = TrackCodecId(doc.lista, doc.tatra[index].numberText);
    for (const CodecForm& form : kCodecForms)
        if (form.offered && form.codecId == codec) offered.types.push_back(form.type);
    // Every codec a decoder of the build takes can become PCM too.
    if (askDecoders && !offered.Offers(ExportType::WavPcm) && doc.tatra[index].entryIndex < doc.lista.size()) {
        const std::string& number = doc.tatra[index].numberText;
        const tTrackEntry* entry = ModelTrack(doc.mkv, number);
        const std::vector<uint8_t> none;
        if (CanDecode(TrackCodecId(doc.lista, number),
                      entry && entry->codecPrivate.present ? entry->codecPrivate.value : none))
            offered.types.push_back(ExportType::WavPcm);
    }
    return offered;
}

OfferedTypes ActivateSubsTypes(const Document& doc) {
    OfferedTypes offered;
    const int index = GetActiveSubsTrackIndex(doc.tatra);
    if (index < 0) return offered;
    offered.types.push_back(ExportType::Mks);
    const uint32_t entry = doc.tatra[index].entryIndex;
    const std::string codec = entry < doc.lista.size() ? FindChildValue(doc.lista, kCodecID, static_cast<int>(entry)) : "";
    if (codec == "S_TEXT/UTF8") {
        offered.types.push_back(ExportType::Srt);
    } else if (codec == "S_TEXT/ASS" || codec == "S_TEXT/SSA") {
        offered.types.push_back(ExportType::Srt);
        offered.types.push_back(ExportType::Ass);
        offered.assCaption = codec == "S_TEXT/SSA" ? "ssa" : "ass";
    } else if (codec == "S_HDMV/PGS") {
        offered.types.push_back(ExportType::Sup);
    } else if (codec == "S_TEXT/WEBVTT") {
        offered.types.push_back(ExportType::Vtt);
    } else if (codec == "S_VOBSUB") {
        offered.types.push_back(ExportType::VobSub);
    }
    return offered;
}

OfferedTypes ActivateVideoTypes(const Document& doc) {
    OfferedTypes offered;
    const int index = GetActiveVideoTrackIndex(doc.tatra);
    if (index < 0) return offered;
    const std::string& number = doc.tatra[index].numberText;
    const ExportType natural = NaturalExportType(TrackCodecId(doc.lista, number), CodecPrivateOf(doc, number));
    if (natural != ExportType::None) offered.types.push_back(natural);
    return offered;
}

std::string ExportCaption(ExportType type, std::string_view assCaption) {
    return type == ExportType::Ass ? std::string(assCaption) : RowOf(type).caption;
}

std::string ExportExtension(ExportType type, std::string_view assCaption) {
    return type == ExportType::Ass ? "." + std::string(assCaption) : RowOf(type).extension;
}

std::string ChangeOutExt(std::string_view name, std::string_view extension) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string out(hasExtension ? name.substr(0, dot) : name);
    out += extension;
    return out;
}

ExportWriter FindExportWriter(ExportType type) { return RowOf(type).write; }

TrackWriterMaker FindTrackWriterMaker(ExportType type) { return RowOf(type).make; }

TrackKind ExportTypeKind(ExportType type) { return RowOf(type).kind; }

std::vector<ExportType> WrittenTypesOf(TrackKind kind) {
    std::vector<ExportType> types;
    for (const TypeRow& row : kTypes)
        if (row.kind == kind && row.write) types.push_back(row.type);
    return types;
}

}  // namespace quillon
