#include "export/m2v_writer.h"

#include <algorithm>
#include <vector>

#include "export/export_driver.h"

namespace quillon {
namespace {

constexpr uint32_t kSequenceHeader = 0x000001B3;
constexpr uint32_t kExtension = 0x000001B5;

uint32_t Be32(std::span<const uint8_t> bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

class M2vWriter : public TrackWriter {
public:
    bool Prepare(const ExportTrack& track) override {
        if (track.codecId != "V_MPEG1" && track.codecId != "V_MPEG2")
            return Fail("В M2V пишутся только дорожки MPEG-1 и MPEG-2 (V_MPEG1, V_MPEG2); кодек дорожки: ", track.codecId);
        sequence_ = track.codecPrivate;
        return true;
    }
    bool Block(const WalkBlock& block, ExportSink& out) override {
        ForEachFrame(block, [&](std::span<const uint8_t> frame) {
            // Without a sequence header from the CodecPrivate none is put in:
            // the stream then is what the frames make of it.
            if (block.keyframe && !sequence_.empty() && !TakeSequenceHeader(frame)) out.Put(sequence_);
            out.Put(frame);
        });
        return true;
    }

private:
    // Whether the frame begins with a sequence header; if so, the header with
    // its extensions (up to the next other start code) is the one kept.
    bool TakeSequenceHeader(std::span<const uint8_t> frame) {
        if (frame.size() < 4 || Be32(frame) != kSequenceHeader) return false;
        if (frame.size() < 8) return true;
        size_t end = 7;
        uint32_t marker = Be32(frame.subspan(4));
        while (end + 1 < frame.size() && ((marker & 0xFFFFFF00) != 0x00000100 || marker == kExtension)) {
            ++end;
            marker = marker << 8 | frame[end];
        }
        // Where no other start code follows, the last bytes are taken for a
        // start code's beginning all the same, as mkvextract takes them.
        const size_t length = end - (end + 1 < frame.size() ? 3 : 4);
        if (!std::equal(sequence_.begin(), sequence_.end(), frame.begin(), frame.begin() + length))
            sequence_.assign(frame.begin(), frame.begin() + length);
        return true;
    }

    std::vector<uint8_t> sequence_;
};

}  // namespace

std::unique_ptr<TrackWriter> MakeM2vWriter(std::string_view) { return std::make_unique<M2vWriter>(); }


}  // namespace quillon
