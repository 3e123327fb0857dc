#include "export/theora_writer.h"

#include <array>
#include <cstring>

#include "export/export_driver.h"
#include "export/ogg_stream.h"
#include "export/vorbis_packets.h"

namespace quillon {
namespace {

constexpr uint32_t kTheoraSerial = 1;
constexpr size_t kIdentificationSize = 42;

class TheoraWriter : public TrackWriter {
public:
    bool Prepare(const ExportTrack& track) override {
        if (track.codecId != "V_THEORA") return Fail("В Ogg Theora пишутся только дорожки Theora; кодек дорожки: ", track.codecId);
        if (!SplitXiphHeaders(track.codecPrivate, headers_) || (shift_ = TheoraKeyframeShift(headers_[0])) < 0)
            return Fail("В CodecPrivate дорожки нет заголовков Theora. Экспорт прерван.");
        return true;
    }
    bool Begin(ExportSink& out) override {
        // The identification header alone on the first page, the other two after it.
        stream_.AddPacket(headers_[0], 0);
        stream_.PageOut(pages_);
        stream_.AddPacket(headers_[1], 0);
        stream_.AddPacket(headers_[2], 0);
        stream_.PageOut(pages_);
        Emit(out);
        return true;
    }
    bool Block(const WalkBlock& block, ExportSink& out) override {
        ForEachFrame(block, [&](std::span<const uint8_t> frame) {
            // A frame's first bit is 0; its second tells an intra frame.
            const bool intra = !frame.empty() && (frame[0] & 0xC0) == 0x00;
            ++frame_;
            if (intra || lastKey_ == 0) lastKey_ = frame_;
            const int64_t granule = (lastKey_ << shift_) | (frame_ - lastKey_);
            if (pending_) Emit(out, false);
            pendingFrame_.assign(frame.begin(), frame.end());
            pendingGranule_ = granule;
            pending_ = true;
        });
        return true;
    }
    bool Finish(ExportSink& out) override {
        if (pending_) Emit(out, true);
        else {
            stream_.PageOut(pages_, true);
            Emit(out);
        }
        return true;
    }

private:
    // The held frame on a page of its own (the last one marked as the end).
    void Emit(ExportSink& out, bool last) {
        stream_.AddPacket(pendingFrame_, pendingGranule_);
        stream_.PageOut(pages_, last);
        pending_ = false;
        Emit(out);
    }
    void Emit(ExportSink& out) {
        out.Put(pages_);
        pages_.clear();
    }

    std::array<std::vector<uint8_t>, 3> headers_;
    int shift_ = 0;
    int64_t frame_ = 0;    // frames so far, counted from 1
    int64_t lastKey_ = 0;  // the number of the last intra frame
    OggStream stream_{kTheoraSerial};
    std::vector<uint8_t> pages_;
    bool pending_ = false;
    std::vector<uint8_t> pendingFrame_;
    int64_t pendingGranule_ = 0;
};

}  // namespace

int TheoraKeyframeShift(std::span<const uint8_t> id) {
    if (id.size() < kIdentificationSize || id[0] != 0x80 || std::memcmp(id.data() + 1, "theora", 6) != 0) return -1;
    // QUAL (6 bits), KFGSHIFT (5 bits), PF (2 bits), reserved (3 bits) in bytes 40 and 41.
    return ((id[40] & 0x03) << 3) | (id[41] >> 5);
}

std::unique_ptr<TrackWriter> MakeTheoraWriter(std::string_view) { return std::make_unique<TheoraWriter>(); }


}  // namespace quillon
