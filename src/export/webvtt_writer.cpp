#include "export/webvtt_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "export/export_driver.h"

namespace quillon {
namespace {

constexpr int64_t kNanosecondsPerMs = 1000000;
// A cue whose end nothing tells lasts until just before the next one; the last one this long.
constexpr int64_t kLastCueNanoseconds = 3000 * kNanosecondsPerMs;
constexpr uint8_t kBom[] = {0xEF, 0xBB, 0xBF};

// CR LF and lone CRs become LF: the file is written with LF line ends only.
std::string Normalized(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\r') out += text[k];
        else if (k + 1 >= text.size() || text[k + 1] != '\n') out += '\n';
    }
    return out;
}

std::string_view Chomped(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

std::string_view Stripped(std::string_view text) {
    while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
    return text;
}

bool Digits(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size()) return false;
    for (size_t k = at; k < at + count; ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    return true;
}

int64_t Number(std::string_view text, size_t at, size_t count) {
    int64_t value = 0;
    for (size_t k = at; k < at + count; ++k) value = value * 10 + (text[k] - '0');
    return value;
}

// "MM:SS.mmm>" at `at`: its length (up to and with the '>') and milliseconds; 0 when none.
size_t MinutesSeconds(std::string_view text, size_t at, int64_t& ms) {
    if (!Digits(text, at, 2) || at + 9 >= text.size() || text[at + 2] != ':' || !Digits(text, at + 3, 2) ||
        text[at + 5] != '.' || !Digits(text, at + 6, 3) || text[at + 9] != '>')
        return 0;
    ms = Number(text, at, 2) * 60000 + Number(text, at + 3, 2) * 1000 + Number(text, at + 6, 3);
    return 10;
}

// What the muxer keeps of a cue in its BlockAdditional.
struct Additions {
    std::string settings;  // " align:start ..." or empty
    std::string label;     // "intro\n" or empty
    std::string comments;  // "NOTE ...\n\n" or empty
};

Additions ReadAdditions(std::span<const uint8_t> bytes) {
    Additions a;
    const std::string text = Normalized(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string_view rest = Chomped(text);
    // Settings, then the identifier, then everything else: the comments may hold line ends.
    std::string_view lines[3];
    size_t count = 0;
    for (; count < 2; ++count) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;
        lines[count] = rest.substr(0, end);
        rest.remove_prefix(end + 1);
    }
    lines[count++] = rest;
    if (!lines[0].empty()) a.settings = " " + std::string(Stripped(lines[0]));
    if (count > 1 && !lines[1].empty()) a.label = std::string(Stripped(lines[1])) + "\n";
    if (count > 2 && !lines[2].empty()) a.comments = std::string(Chomped(lines[2])) + "\n\n";
    return a;
}

struct Cue {
    int64_t start = 0;      // nanoseconds
    int64_t duration = -1;  // nanoseconds; -1 until known
    Additions additions;
    std::string text;
};

class WebVttWriter : public TrackWriter {
public:
    bool Prepare(const ExportTrack& track) override {
        if (track.codecId != "S_TEXT/WEBVTT")
            return Fail("В WebVTT пишутся только титры WebVTT (S_TEXT/WEBVTT); кодек трека: ", track.codecId);
        timecodeScale_ = track.timecodeScale;
        defaultDuration_ = static_cast<int64_t>(std::min<uint64_t>(track.defaultDuration, INT64_MAX / 2));
        // The CodecPrivate is the file's header; without one the signature a
        // WebVTT file must begin with stands alone.
        const std::string_view stored(reinterpret_cast<const char*>(track.codecPrivate.data()), track.codecPrivate.size());
        header_ = stored.empty() ? std::string("WEBVTT") : std::string(Chomped(Normalized(stored)));
        header_ += '\n';
        return true;
    }
    bool Begin(ExportSink& out) override {
        out.Put(kBom, sizeof kBom);
        out.Put(header_);
        return true;
    }
    bool Block(const WalkBlock& block, ExportSink&) override {
        if (block.additionLost) ++lostAdditions_;
        const Additions additions = block.additionLost ? Additions{} : ReadAdditions(block.addition);
        const int64_t start = Nanoseconds(block.timecode);
        const size_t frames = block.frameSizes.size();
        int64_t duration = block.duration >= 0 ? Nanoseconds(block.duration)
                                               : Clamped(static_cast<__int128>(defaultDuration_) * static_cast<int64_t>(frames));
        if (block.duration < 0 && defaultDuration_ == 0) duration = -1;
        size_t at = 0;
        for (size_t k = 0; k < frames; ++k) {
            Cue cue;
            cue.start = duration < 0 ? start
                                     : Clamped(start + static_cast<__int128>(k) * duration / static_cast<int64_t>(frames));
            cue.duration = duration < 0 ? -1 : duration / static_cast<int64_t>(frames);
            cue.additions = additions;
            std::span<const uint8_t> frame = block.data.subspan(at, block.frameSizes[k]);
            at += block.frameSizes[k];
            // A text ends at its first NUL: what a muxer leaves after it is padding, and players stop there too.
            frame = frame.first(static_cast<size_t>(std::find(frame.begin(), frame.end(), uint8_t{0}) - frame.begin()));
            const std::string text = Normalized(std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
            cue.text = ShiftCueTimes(std::string(Chomped(text)) + "\n", cue.start);
            cues_.push_back(std::move(cue));
        }
        return true;
    }
    bool Finish(ExportSink& out) override {
        std::string text;
        for (size_t k = 0; k < cues_.size(); ++k) {
            Cue& cue = cues_[k];
            if (cue.duration < 0) {
                ++untimed_;
                cue.duration = k + 1 == cues_.size()
                                   ? kLastCueNanoseconds
                                   : Clamped(std::max<__int128>(__int128{cues_[k + 1].start} - cue.start - kNanosecondsPerMs, 0));
            }
            text = "\n" + cue.additions.comments + cue.additions.label + WebVttTime(cue.start) + " --> " +
                   WebVttTime(Clamped(__int128{cue.start} + cue.duration)) + cue.additions.settings + "\n" + cue.text;
            out.Put(text);
        }
        return true;
    }
    const char* EndStatus() const override { return "ok"; }
    void Report(Host& host) const override {
        if (untimed_) host.AddLog("• реплик без длительности (показаны до следующей, последняя 3 с): ", std::to_string(untimed_));
        if (lostAdditions_)
            host.AddLog("• реплик, чьи настройки, метка и примечания не прочитаны (повреждены): ", std::to_string(lostAdditions_));
    }
    bool HasWarnings() const override { return lostAdditions_ > 0; }

private:
    int64_t Nanoseconds(int64_t ticks) const { return Clamped(static_cast<__int128>(ticks) * timecodeScale_); }
    // Times are held within ±2^62 ns (146 years); sums of them are made in
    // 128 bits and brought back within.
    static int64_t Clamped(__int128 ns) {
        constexpr __int128 kLimit = __int128{1} << 62;
        return static_cast<int64_t>(std::clamp(ns, -kLimit, kLimit));
    }

    int64_t timecodeScale_ = 1000000;
    int64_t defaultDuration_ = 0;
    std::string header_;
    std::vector<Cue> cues_;
    uint64_t untimed_ = 0;
    uint64_t lostAdditions_ = 0;
};

}  // namespace

std::string WebVttTime(int64_t nanoseconds) {
    const bool negative = nanoseconds < 0;
    // Rounded to the millisecond, away from zero at the half.
    const uint64_t ms = ((negative ? 0 - static_cast<uint64_t>(nanoseconds) : static_cast<uint64_t>(nanoseconds)) + kNanosecondsPerMs / 2) /
                        kNanosecondsPerMs;
    char text[48];
    std::snprintf(text, sizeof text, "%s%02llu:%02llu:%02llu.%03llu", negative ? "-" : "",
                  static_cast<unsigned long long>(ms / 3600000), static_cast<unsigned long long>(ms / 60000 % 60),
                  static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms % 1000));
    return text;
}

std::string ShiftCueTimes(std::string_view text, int64_t startNanoseconds) {
    std::string out;
    out.reserve(text.size());
    size_t k = 0;
    while (k < text.size()) {
        if (text[k] == '<') {
            int64_t ms = 0;
            size_t length = 0;
            // "<HH:MM:SS.mmm>", else "<MM:SS.mmm>".
            if (Digits(text, k + 1, 2) && k + 3 < text.size() && text[k + 3] == ':' && (length = MinutesSeconds(text, k + 4, ms)) != 0) {
                ms += Number(text, k + 1, 2) * 3600000;
                length += 3;
            } else {
                length = MinutesSeconds(text, k + 1, ms);
            }
            if (length != 0) {
                out += "<" + WebVttTime(ms * kNanosecondsPerMs + startNanoseconds) + ">";
                k += 1 + length;
                continue;
            }
        }
        out += text[k++];
    }
    return out;
}

std::unique_ptr<TrackWriter> MakeWebVttWriter(std::string_view) { return std::make_unique<WebVttWriter>(); }


}  // namespace quillon
