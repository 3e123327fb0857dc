#include "export/m4v_writer.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "export/export_driver.h"

namespace quillon {
namespace {

constexpr size_t kBitmapInfoSize = 40;
constexpr size_t kCompressionAt = 16;
constexpr std::string_view kVfw = "V_MS/VFW/FOURCC";
constexpr std::string_view kNative[] = {"V_MPEG4/ISO/SP", "V_MPEG4/ISO/ASP", "V_MPEG4/ISO/AP"};
// FourCCs of MPEG-4 Visual encoders, in upper case (DIV3, MP42 and MP43 are
// Microsoft's older MPEG-4 variants, another bitstream).
constexpr std::string_view kFourCCs[] = {"XVID", "DIVX", "DX50", "FMP4", "MP4V", "M4S2", "3IV2", "XVIX", "BLZ0", "DXGM", "RMP4", "SEDG", "WV1F", "UMP4"};

uint32_t Le32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

// Whether the frame holds a video object layer header (00 00 01 20..2F)
// before its first picture (00 00 01 B6).
bool HasVolHeader(std::span<const uint8_t> frame) {
    for (size_t k = 0; k + 3 < frame.size(); ++k) {
        if (frame[k] != 0 || frame[k + 1] != 0 || frame[k + 2] != 1) continue;
        const uint8_t code = frame[k + 3];
        if (code >= 0x20 && code <= 0x2F) return true;
        if (code == 0xB6) return false;
    }
    return false;
}

class M4vWriter : public TrackWriter {
public:
    bool Prepare(const ExportTrack& track) override {
        const std::span<const uint8_t> stored = track.codecPrivate;
        if (std::find(std::begin(kNative), std::end(kNative), track.codecId) != std::end(kNative)) {
            config_.assign(stored.begin(), stored.end());
        } else if (track.codecId == kVfw && VfwHoldsMpeg4Visual(stored)) {
            // What follows the BITMAPINFOHEADER (its own size says where it ends) is the decoder's configuration.
            const size_t header = std::clamp<size_t>(Le32(stored, 0), kBitmapInfoSize, stored.size());
            config_.assign(stored.begin() + header, stored.end());
        } else {
            return Fail("В M4V пишутся только дорожки MPEG-4 Visual (V_MPEG4/ISO/ASP или VfW с XVID, DIVX, DX50…); кодек дорожки: ",
                        track.codecId);
        }
        return true;
    }
    bool Block(const WalkBlock& block, ExportSink& out) override {
        ForEachFrame(block, [&](std::span<const uint8_t> frame) {
            if (first_ && !config_.empty() && !HasVolHeader(frame)) out.Put(config_);
            first_ = false;
            out.Put(frame);
        });
        return true;
    }

private:
    std::vector<uint8_t> config_;
    bool first_ = true;
};

}  // namespace

bool VfwHoldsMpeg4Visual(std::span<const uint8_t> bitmapInfo) {
    if (bitmapInfo.size() < kBitmapInfoSize) return false;
    std::string fourcc(bitmapInfo.begin() + kCompressionAt, bitmapInfo.begin() + kCompressionAt + 4);
    for (char& c : fourcc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::find(std::begin(kFourCCs), std::end(kFourCCs), fourcc) != std::end(kFourCCs);
}

std::unique_ptr<TrackWriter> MakeM4vWriter(std::string_view) { return std::make_unique<M4vWriter>(); }


}  // namespace quillon
