#include "export/opus_writer.h"

#include <algorithm>
#include <array>
#include <string>

#include "export/export_driver.h"
#include "export/ogg_stream.h"
#include "export/ogg_writer.h"

namespace quillon {
namespace {

constexpr size_t kOpusHeadFixed = 19;
constexpr uint32_t kMaxPacketSamples = 5760;  // 120 ms at 48 kHz
constexpr int64_t kNsPerSecond = 1000000000;
constexpr std::string_view kVendor = "Quillon";

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> OpusTags() {
    std::vector<uint8_t> tags = {'O', 'p', 'u', 's', 'T', 'a', 'g', 's'};
    PutLe32(tags, static_cast<uint32_t>(kVendor.size()));
    tags.insert(tags.end(), kVendor.begin(), kVendor.end());
    PutLe32(tags, 0);  // no comments
    return tags;
}

// Nanoseconds to 48 kHz samples, to the nearest (times before the start count as 0).
int64_t SamplesAt(int64_t ns) {
    if (ns <= 0) return 0;
    return static_cast<int64_t>((static_cast<__int128>(ns) * 48000 + kNsPerSecond / 2) / kNsPerSecond);
}

class OpusWriter : public TrackWriter {
public:
    bool Prepare(const ExportTrack& track) override {
        if (track.codecId != "A_OPUS")
            return Fail("В Ogg Opus пишется только звук Opus (A_OPUS); кодек трека: ", track.codecId);
        if (!IsWholeOpusHead(track.codecPrivate))
            return Fail("В CodecPrivate дорожки нет целого заголовка OpusHead. Экспорт прерван.");
        head_ = track.codecPrivate;
        return true;
    }

    bool Begin(ExportSink& out) override {
        // Each header on a page of its own, the sound from the next page on.
        stream_.AddPacket(head_, 0);
        stream_.PageOut(pages_);
        stream_.AddPacket(OpusTags(), 0);
        stream_.PageOut(pages_);
        Emit(out);
        return true;
    }

    bool Block(const WalkBlock& block, ExportSink& out) override {
        // DiscardPadding cuts the end of the block's sound: it comes off
        // after its last packet.
        size_t at = 0;
        for (size_t k = 0; k < block.frameSizes.size(); ++k) {
            const std::span<const uint8_t> packet = block.data.subspan(at, block.frameSizes[k]);
            at += block.frameSizes[k];
            const std::optional<uint32_t> samples = OpusPacketSamples(packet);
            if (!samples) {
                ++unreadable_;
                continue;
            }
            positionNs_ += int64_t{*samples} * kNsPerSecond / 48000;
            if (k + 1 == block.frameSizes.size()) positionNs_ -= std::max<int64_t>(block.discardPadding, 0);
            stream_.AddPacket(packet, SamplesAt(positionNs_));
            stream_.PageOutFull(pages_);
        }
        Emit(out);
        return true;
    }

    bool Finish(ExportSink& out) override {
        stream_.PageOut(pages_, true);
        Emit(out);
        return true;
    }

    void Report(Host& host) const override {
        if (unreadable_)
            host.AddLog("• пакетов Opus, чья длина не читается (пустых или повреждённых, не записаны): ",
                        std::to_string(unreadable_));
    }
    bool HasWarnings() const override { return unreadable_ > 0; }
    const char* EndStatus() const override { return nullptr; }

private:
    void Emit(ExportSink& out) {
        out.Put(pages_);
        pages_.clear();
    }

    std::vector<uint8_t> head_;
    OggStream stream_{kOggSerial};
    std::vector<uint8_t> pages_;
    int64_t positionNs_ = 0;  // the end of the packets so far, less the padding discarded
    uint64_t unreadable_ = 0;
};

}  // namespace

bool IsWholeOpusHead(std::span<const uint8_t> head) {
    static constexpr std::string_view kMagic = "OpusHead";
    if (head.size() < kOpusHeadFixed || !std::equal(kMagic.begin(), kMagic.end(), head.begin())) return false;
    const uint8_t version = head[8], channels = head[9], family = head[18];
    if ((version >> 4) != 0 || channels == 0) return false;
    return family == 0 || head.size() >= kOpusHeadFixed + 2 + size_t{channels};
}

std::optional<uint32_t> OpusPacketSamples(std::span<const uint8_t> packet) {
    if (packet.empty()) return std::nullopt;
    const uint8_t config = packet[0] >> 3;
    uint32_t frame;
    if (config < 12) frame = std::array<uint32_t, 4>{480, 960, 1920, 2880}[config & 3];        // SILK
    else if (config < 16) frame = (config & 1) ? 960 : 480;                                      // hybrid
    else frame = std::array<uint32_t, 4>{120, 240, 480, 960}[config & 3];                        // CELT
    uint32_t frames;
    switch (packet[0] & 3) {
        case 0: frames = 1; break;
        case 1:
        case 2: frames = 2; break;
        default:
            if (packet.size() < 2) return std::nullopt;
            frames = packet[1] & 0x3F;
            break;
    }
    const uint32_t samples = frame * frames;
    if (samples == 0 || samples > kMaxPacketSamples) return std::nullopt;
    return samples;
}

std::unique_ptr<TrackWriter> MakeOpusWriter(std::string_view) { return std::make_unique<OpusWriter>(); }


}  // namespace quillon
