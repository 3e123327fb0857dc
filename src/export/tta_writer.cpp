#include "export/tta_writer.h"

#include <algorithm>
#include <cmath>

#include "core/crc32.h"
#include "export/export_driver.h"

namespace quillon {
namespace {

constexpr long double kFrameSeconds = 256.0L / 245.0L;  // a TTA frame's length, whatever the rate

void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class TtaWriter : public TrackWriter {
public:
    bool Prepare(const ExportTrack& track) override {
        if (track.codecId != "A_TTA1") return Fail("В TTA пишется только звук TTA (A_TTA1); кодек трека: ", track.codecId);
        if (track.audio.bitDepth == 0 || track.audio.bitDepth > 0xFFFF)
            return Fail("У дорожки TTA нет глубины звука (BitDepth), без неё заголовок TTA не составить. Экспорт прерван.");
        if (track.audio.channels > 0xFFFF)
            return Fail("Столько каналов не записать в заголовок TTA. Экспорт прерван.");
        track_ = track;
        return true;
    }

    bool WantsBytes() const override { return false; }
    bool TakesBytesAlong() const override { return false; }

    // The frames are only noted here: where they lie in the source, or,
    // when the walk had to hand over their bytes, the bytes themselves.
    bool Block(const WalkBlock& block, ExportSink&) override {
        uint64_t at = 0;
        for (uint32_t size : block.frameSizes) {
            if (block.data.empty()) {
                frames_.push_back({block.framesAt + at, size, false});
            } else {
                frames_.push_back({held_.size(), size, true});
                held_.insert(held_.end(), block.data.begin() + static_cast<std::ptrdiff_t>(at),
                             block.data.begin() + static_cast<std::ptrdiff_t>(at + size));
            }
            at += size;
        }
        const int64_t duration = block.duration >= 0 ? static_cast<int64_t>(static_cast<__int128>(block.duration) *
                                                                             track_.timecodeScale)
                                                     : static_cast<int64_t>(track_.defaultDuration);
        if (duration > 0) lastDuration_ = duration;
        return true;
    }

    bool Finish(ExportSink& out) override {
        std::vector<uint8_t> head = {'T', 'T', 'A', '1'};
        PutLe(head, 1, 2);  // integer PCM
        PutLe(head, track_.audio.channels, 2);
        PutLe(head, track_.audio.bitDepth, 2);
        PutLe(head, track_.audio.samplingFrequency, 4);
        PutLe(head, TtaSampleCount(track_.audio.samplingFrequency, frames_.size(), LastSeconds()), 4);
        PutLe(head, Crc32(head.data(), head.size()), 4);
        std::vector<uint8_t> table;
        for (const Frame& f : frames_) PutLe(table, f.size, 4);
        PutLe(table, Crc32(table.data(), table.size()), 4);
        out.Put(head);
        out.Put(table);
        for (const Frame& f : frames_) {
            if (f.held) out.Put(std::span<const uint8_t>(held_).subspan(static_cast<size_t>(f.at), f.size));
            else out.PutRange(f.at, f.size);
        }
        return true;
    }

    struct Frame {
        uint64_t at;  // in the source, or in held_
        uint32_t size;
        bool held;
    };

    void Report(Host& host) const override {
        if (guessed_)
            host.AddLog("• у дорожки TTA нет длительности кадров: число сэмплов в заголовке взято из длительности файла, "
                        "последний кадр может не читаться");
    }
    bool HasWarnings() const override { return guessed_; }

private:
    // Without a duration of the track the file's Duration is the end of the
    // sound (it is what ffmpeg's reader takes); without that a whole frame.
    // Either is a guess: a count past the last frame's samples makes a
    // decoder reject that frame.
    long double LastSeconds() {
        if (lastDuration_ > 0) return static_cast<long double>(lastDuration_) / 1e9L;
        guessed_ = true;
        if (track_.durationSeconds > 0)
            return static_cast<long double>(track_.durationSeconds) -
                   kFrameSeconds * static_cast<long double>(frames_.size() - 1);
        return kFrameSeconds;
    }

    ExportTrack track_;
    std::vector<Frame> frames_;
    std::vector<uint8_t> held_;
    int64_t lastDuration_ = 0;  // nanoseconds; 0 while the track gave none
    bool guessed_ = false;      // the last frame's length is not the track's
};

}  // namespace

uint32_t TtaSampleCount(uint32_t rate, uint64_t frames, long double lastSeconds) {
    if (frames == 0 || rate == 0) return 0;
    // Every frame but the last is whole; the last holds at least one sample and at most a frame.
    const uint64_t frameSamples = uint64_t{rate} * 256 / 245;
    const uint64_t whole = (frames - 1) * frameSamples;
    const long double last = std::round(static_cast<long double>(rate) * lastSeconds);
    const uint64_t lastSamples = last < 1 ? 1 : last > frameSamples ? frameSamples : static_cast<uint64_t>(last);
    return static_cast<uint32_t>(std::min<uint64_t>(whole + lastSamples, 0xFFFFFFFFu));
}

std::unique_ptr<TrackWriter> MakeTtaWriter(std::string_view) { return std::make_unique<TtaWriter>(); }


}  // namespace quillon
