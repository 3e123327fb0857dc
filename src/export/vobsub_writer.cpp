#include "export/vobsub_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/language_codes.h"
#include "export/export_dispatch.h"
#include "export/export_driver.h"

namespace quillon {
namespace {

constexpr size_t kPack = 2048;
constexpr size_t kPackHeader = 14;        // 00 00 01 BA, SCR, mux rate, stuffing length
constexpr size_t kFirstPesHeader = 15;    // start code, length, flags, header length, PTS, substream
constexpr size_t kNextPesHeader = 10;     // the same without the PTS
constexpr uint8_t kSubstream = 0x20;      // the first subpicture stream
constexpr size_t kMaxStuffing = 5;        // fewer bytes left in a pack than a padding packet takes go into the PES header
constexpr int64_t kNanosecondsPerMs = 1000000;
constexpr const char* kIdxFirstLine = "# VobSub index file, v7 (do not modify this line!)\n";

uint32_t Be16(std::span<const uint8_t> bytes, size_t at) { return uint32_t(bytes[at]) << 8 | bytes[at + 1]; }

void PutBe16(std::vector<uint8_t>& out, size_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// MPEG-2 pack header with the block's time as the system clock reference.
std::vector<uint8_t> PackHeader(uint64_t c) {
    return {0x00, 0x00, 0x01, 0xBA,
            static_cast<uint8_t>(0x44 | ((c >> 27) & 0x38) | ((c >> 28) & 0x03)),
            static_cast<uint8_t>(c >> 20),
            static_cast<uint8_t>(((c >> 12) & 0xF8) | 0x04 | ((c >> 13) & 0x03)),
            static_cast<uint8_t>(c >> 5),
            static_cast<uint8_t>(((c << 3) & 0xF8) | 0x04),
            0x01,
            0x01, 0x89, 0xC3,  // program mux rate
            0xF8};             // no stuffing
}

void PutPts(std::vector<uint8_t>& out, uint64_t c) {
    out.push_back(static_cast<uint8_t>(0x20 | ((c >> 29) & 0x0E) | 0x01));
    out.push_back(static_cast<uint8_t>(c >> 22));
    out.push_back(static_cast<uint8_t>(((c >> 14) & 0xFE) | 0x01));
    out.push_back(static_cast<uint8_t>(c >> 7));
    out.push_back(static_cast<uint8_t>((c << 1) | 0x01));
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t k = 0; k < start.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[k])) != std::tolower(static_cast<unsigned char>(start[k]))) return false;
    return true;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\r' || c == '\n'; }

class VobSubWriter : public TrackWriter {
public:
    bool Prepare(const ExportTrack& track) override {
        if (track.codecId != "S_VOBSUB") return Fail("В VobSub пишутся только титры VobSub (S_VOBSUB); кодек трека: ", track.codecId);
        timecodeScale_ = track.timecodeScale;
        defaultDuration_ = static_cast<int64_t>(std::min<uint64_t>(track.defaultDuration, INT64_MAX / 2));
        std::string_view header(reinterpret_cast<const char*>(track.codecPrivate.data()), track.codecPrivate.size());
        while (!header.empty() && Blank(header.front())) header.remove_prefix(1);
        while (!header.empty() && Blank(header.back())) header.remove_suffix(1);
        index_.clear();
        if (!StartsWithNoCase(header, kIdxFirstLine)) index_ += kIdxFirstLine;
        if (!header.empty()) index_ += std::string(header) + "\n";
        if (header.find("langidx:") == std::string_view::npos) index_ += "langidx: 0\n";
        index_ += "\nid: " + IdxLanguage(track.language) + ", index: 0\n";
        return true;
    }
    bool Block(const WalkBlock& block, ExportSink& out) override {
        const int64_t start = Nanoseconds(block.timecode);
        const int64_t frames = static_cast<int64_t>(block.frameSizes.size());
        const int64_t duration = block.duration >= 0 ? Nanoseconds(block.duration) : defaultDuration_ * frames;
        size_t at = 0;
        for (int64_t k = 0; k < frames; ++k) {
            const size_t size = block.frameSizes[static_cast<size_t>(k)];
            spu_.assign(block.data.begin() + at, block.data.begin() + at + size);
            at += size;
            // Too short to hold its own size and the place of its control sequence.
            if (spu_.size() < 4) {
                ++tooShort_;
                continue;
            }
            if (duration > 0) FitStopTime(duration / frames);
            Unit(std::max<int64_t>(start + k * duration / frames, 0), out);
        }
        return true;
    }
    const char* EndStatus() const override { return "ok"; }
    void Report(Host& host) const override {
        if (tooShort_) host.AddLog("• блоков VobSub короче 4 байтов (не записаны): ", std::to_string(tooShort_));
        if (brokenControl_)
            host.AddLog("• блоков VobSub с повреждённой цепочкой команд (записаны как есть): ", std::to_string(brokenControl_));
    }
    bool HasWarnings() const override { return tooShort_ > 0 || brokenControl_ > 0; }

    std::string BlocksPath(const std::string& outputPath) const override { return ChangeOutExt(outputPath, ".sub"); }
    std::string CompanionPath(const std::string& outputPath) const override { return ChangeOutExt(outputPath, ".idx"); }
    std::string CompanionBytes() const override { return IndexText(); }

private:
    int64_t Nanoseconds(int64_t ticks) const {
        const __int128 ns = static_cast<__int128>(ticks) * timecodeScale_;
        constexpr __int128 kLimit = __int128{1} << 62;
        return static_cast<int64_t>(std::clamp(ns, -kLimit, kLimit));
    }

    // The SPU's stop time set to the block's duration when they differ by a millisecond or more.
    void FitStopTime(int64_t duration) {
        size_t at = 0;
        const SpuStop stop = FindSpuStop(spu_, at);
        if (stop == SpuStop::Broken) ++brokenControl_;
        if (stop != SpuStop::Found) return;
        const int64_t current = static_cast<int64_t>(Be16(spu_, at)) * 1024 * 100000 / 9;
        if (std::abs(current - duration) < kNanosecondsPerMs) return;
        const uint64_t date = static_cast<uint64_t>(duration) * 9 / 100000 / 1024;
        spu_[at] = static_cast<uint8_t>(date >> 8);
        spu_[at + 1] = static_cast<uint8_t>(date);
    }

    // One SPU as packs of the .sub: the first PES packet with the PTS, the
    // rest without; the end of the last pack filled by a padding packet, or,
    // where less room is left than one takes, by stuffing in the last PES header.
    void Unit(int64_t nanoseconds, ExportSink& out) {
        const uint64_t c = static_cast<uint64_t>(nanoseconds) * 9 / 100000;
        entries_.push_back({nanoseconds, out.Position()});
        const std::vector<uint8_t> pack = PackHeader(c);
        std::span<const uint8_t> data = spu_;
        bool first = true;
        size_t padding = 0;
        std::vector<uint8_t> head;
        while (first || !data.empty()) {
            const size_t headers = kPackHeader + (first ? kFirstPesHeader : kNextPesHeader);
            const size_t piece = std::min(data.size(), kPack - headers);
            padding = (kPack - (data.size() + headers) % kPack) % kPack;
            const size_t stuffing = piece == data.size() && padding <= kMaxStuffing ? padding : 0;
            head = pack;
            head.insert(head.end(), {0x00, 0x00, 0x01, 0xBD});
            PutBe16(head, piece + (first ? 9 : 4) + stuffing);
            head.push_back(0x81);
            head.push_back(first ? 0x80 : 0x00);
            head.push_back(static_cast<uint8_t>((first ? 5 : 0) + stuffing));
            if (first) PutPts(head, c);
            head.insert(head.end(), stuffing, 0xFF);
            head.push_back(kSubstream);
            out.Put(head);
            out.Put(data.first(piece));
            data = data.subspan(piece);
            first = false;
        }
        if (padding > kMaxStuffing) {
            head = {0x00, 0x00, 0x01, 0xBE};
            PutBe16(head, padding - 6);
            head.insert(head.end(), padding - 6, 0xFF);
            out.Put(head);
        }
    }

    // The .idx: the header made in Prepare, then each unit's time and place.
    std::string IndexText() const {
        std::string text = index_;
        char line[96];
        for (const Entry& e : entries_) {
            const uint64_t ms = static_cast<uint64_t>(e.nanoseconds / kNanosecondsPerMs);
            std::snprintf(line, sizeof line, "timestamp: %02llu:%02llu:%02llu:%03llu, filepos: %01llx%08llx\n",
                          static_cast<unsigned long long>(ms / 3600000 % 60), static_cast<unsigned long long>(ms / 60000 % 60),
                          static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms % 1000),
                          static_cast<unsigned long long>(e.position >> 32), static_cast<unsigned long long>(e.position & 0xFFFFFFFF));
            text += line;
        }
        return text;
    }

    struct Entry {
        int64_t nanoseconds;
        uint64_t position;
    };

    int64_t timecodeScale_ = 1000000;
    int64_t defaultDuration_ = 0;
    std::string index_;
    std::vector<Entry> entries_;
    std::vector<uint8_t> spu_;
    uint64_t tooShort_ = 0;
    uint64_t brokenControl_ = 0;
};

}  // namespace

SpuStop FindSpuStop(std::span<const uint8_t> spu, size_t& at) {
    if (spu.size() < 4) return SpuStop::Broken;
    // The sequences are chained by the place of the next one; the last points to itself.
    size_t start = 0, next = Be16(spu, 2);
    while (start != next && next < spu.size()) {
        start = next;
        if (start + 4 > spu.size()) return SpuStop::Broken;
        next = Be16(spu, start + 2);
        if (next < start) return SpuStop::Broken;
        for (size_t k = start + 4;;) {
            if (k >= spu.size()) return SpuStop::Broken;
            const uint8_t command = spu[k++];
            if (command == 0xFF) break;  // the end of this sequence
            if (command == 0x02) {       // stop display
                at = start;
                return SpuStop::Found;
            }
            if (command == 0x00 || command == 0x01) continue;  // forced start, start display
            if (command == 0x03 || command == 0x04) k += 2;     // palette, alpha
            else if (command == 0x05) k += 6;                   // coordinates
            else if (command == 0x06) k += 4;                   // where the two fields' lines start
            else break;                                         // a command of unknown length ends the sequence
        }
    }
    return start != next ? SpuStop::Broken : SpuStop::None;
}

std::string IdxLanguage(std::string_view language) {
    const LanguageCode* code = FindLanguage(language);
    if (!code) return "--";
    return *code->twoLetter ? code->twoLetter : code->terminologic;
}

std::unique_ptr<TrackWriter> MakeVobSubWriter(std::string_view) { return std::make_unique<VobSubWriter>(); }


}  // namespace quillon
