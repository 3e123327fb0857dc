#include "export/track_queries.h"

#include "core/format_tags.h"
#include "core/source_file.h"
#include "reader/element_queries.h"
#include "reader/subtree_copy.h"
#include "reader/track_table.h"
#include "core/value_text.h"

namespace quillon {
namespace {

bool Checked(const Track& t) { return t.selectMark == "y"; }

bool OneCheckedOnly(const TrackTable& tatra, std::string_view type) {
    int checked = 0;
    bool ofType = false;
    for (const Track& t : tatra) {
        if (!Checked(t)) continue;
        ++checked;
        ofType = t.typeText == type;
    }
    return checked == 1 && ofType;
}

int FirstChecked(const TrackTable& tatra, std::string_view type) {
    for (size_t i = 0; i < tatra.size(); ++i)
        if (Checked(tatra[i]) && tatra[i].typeText == type) return static_cast<int>(i);
    return -1;
}

std::string NumberOf(const TrackTable& tatra, int index) { return index < 0 ? std::string() : tatra[index].numberText; }

uint32_t PositiveOr(const std::string& text, uint32_t fallback) {
    const uint32_t value = TextToUInt32(text);
    return value > 0 ? value : fallback;
}

}  // namespace

bool OneAudioTrackCheckedOnly(const TrackTable& tatra) { return OneCheckedOnly(tatra, "AUDIO"); }
bool OneSubsTrackCheckedOnly(const TrackTable& tatra) { return OneCheckedOnly(tatra, "SUBTITLES"); }
bool OneVideoTrackCheckedOnly(const TrackTable& tatra) { return OneCheckedOnly(tatra, "VIDEO"); }
int GetActiveAudioTrackIndex(const TrackTable& tatra) { return FirstChecked(tatra, "AUDIO"); }
int GetActiveSubsTrackIndex(const TrackTable& tatra) { return FirstChecked(tatra, "SUBTITLES"); }
int GetActiveVideoTrackIndex(const TrackTable& tatra) { return FirstChecked(tatra, "VIDEO"); }
std::string GetActiveAudioTrackNumber(const TrackTable& tatra) { return NumberOf(tatra, GetActiveAudioTrackIndex(tatra)); }
std::string GetActiveSubsTrackNumber(const TrackTable& tatra) { return NumberOf(tatra, GetActiveSubsTrackIndex(tatra)); }
std::string GetActiveVideoTrackNumber(const TrackTable& tatra) { return NumberOf(tatra, GetActiveVideoTrackIndex(tatra)); }

bool isVideoTrack(const TrackTable& tatra, std::string_view numberText) {
    for (const Track& t : tatra)
        if (t.numberText == numberText) return t.typeText == "VIDEO";
    return false;
}

uint16_t GetAudioCodecFormatTag(const Document& doc, std::string_view numberText) {
    for (const Track& t : doc.tatra) {
        if (t.numberText != numberText || t.typeText != "AUDIO" || t.entryIndex >= doc.lista.size()) continue;
        const int codec = FindChildElement(doc.lista, kCodecID, static_cast<int>(t.entryIndex));
        if (codec >= 0) return acFormatTag(doc.lista[codec].Text());
    }
    return 0;
}

std::string TrackCodecId(const tabrick& lista, std::string_view numberText) {
    const int entry = TrackEntryRow(lista, numberText);
    return entry < 0 ? std::string() : FindChildValue(lista, kCodecID, entry);
}

std::vector<uint8_t> TrackCodecPrivate(const Document& doc, std::string_view numberText) {
    if (const tTrackEntry* entry = ModelTrack(doc.mkv, numberText); entry && entry->codecPrivate.present) return entry->codecPrivate.value;
    constexpr uint64_t kMaxCodecPrivate = 16u << 20;
    const int entry = TrackEntryRow(doc.lista, numberText);
    const int row = entry < 0 ? -1 : FindChildElement(doc.lista, kCodecPrivate, entry);
    if (row < 0 || doc.lista[row].dataSize > kMaxCodecPrivate || (doc.lista[row].damage & (kPastParent | kBadValueSize)) != 0) return {};
    SourceFile source;
    std::vector<uint8_t> bytes;
    if (!source.Open(doc.sourcePath) || !ReadElementData(source, doc.lista[row], bytes)) return {};
    return bytes;
}

const tTrackEntry* TrackEntryRecord(const TMKV& mkv, std::string_view numberText) {
    if (const tTrackEntry* t = ModelTrack(mkv, numberText)) return t;
    return mkv.tracks.empty() ? nullptr : &mkv.tracks.front();
}

AudioParams TrackAudioParams(const tabrick& lista, std::string_view numberText) {
    AudioParams params;
    const int entry = TrackEntryRow(lista, numberText);
    const int audio = entry < 0 ? -1 : FindChildElement(lista, kAudio, entry);
    if (audio < 0) return params;
    params.samplingFrequency = PositiveOr(FindChildValue(lista, kSamplingFrequency, audio), kDefaultSamplingFrequency);
    params.channels = PositiveOr(FindChildValue(lista, kChannels, audio), kDefaultChannels);
    params.bitDepth = PositiveOr(FindChildValue(lista, kBitDepth, audio), 0);
    return params;
}

}  // namespace quillon
