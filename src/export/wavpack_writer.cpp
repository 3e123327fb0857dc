#include "export/wavpack_writer.h"

#include <array>
#include <string>

#include "export/export_driver.h"

namespace quillon {
namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kTotalSamplesAt = 12;

uint32_t Le32At(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

class WavPackWriter : public TrackWriter {
public:
    bool Prepare(const ExportTrack& track) override {
        if (track.codecId != "A_WAVPACK4")
            return Fail("В WV пишется только звук WavPack (A_WAVPACK4); кодек трека: ", track.codecId);
        if (track.codecPrivate.size() < 2)
            return Fail("В CodecPrivate дорожки WavPack нет версии потока (2 байта). Экспорт прерван.");
        header_ = {'w', 'v', 'p', 'k'};
        header_[8] = track.codecPrivate[0];
        header_[9] = track.codecPrivate[1];
        severalBlocks_ = track.audio.channels > 2;
        return true;
    }

    bool Block(const WalkBlock& block, ExportSink& out) override {
        ForEachFrame(block, [&](std::span<const uint8_t> frame) { Frame(frame, out); });
        return true;
    }

    bool Finish(ExportSink& out) override {
        if (written_ > 0) {
            std::array<uint8_t, 4> total;
            PutLe32(total.data(), samples_);
            // A failed write fails the file, which the save tells with the system's reason.
            out.Overwrite(kTotalSamplesAt, total);
        }
        return true;
    }

    void Report(Host& host) const override {
        if (cut_) host.AddLog("• кадров WavPack, обрезанных или повреждённых (не записаны): ", std::to_string(cut_));
    }
    bool HasWarnings() const override { return cut_ > 0; }

private:
    // The frame's blocks, each behind its header; a frame whose blocks do not
    // add up to it is left out whole (its samples still count, so what
    // follows keeps its place in time).
    void Frame(std::span<const uint8_t> frame, ExportSink& out) {
        struct Piece {
            size_t flagsAt;  // flags and CRC, 8 bytes
            size_t dataAt;
            size_t size;
        };
        std::vector<Piece> pieces;
        bool whole = frame.size() >= 12;
        if (whole && !severalBlocks_) {
            pieces.push_back({4, 12, frame.size() - 12});
        } else if (whole) {
            for (size_t at = 4; at < frame.size();) {
                if (frame.size() - at < 12 || Le32At(frame, at + 8) > frame.size() - at - 12) {
                    whole = false;
                    break;
                }
                const size_t size = Le32At(frame, at + 8);
                pieces.push_back({at, at + 12, size});
                at += 12 + size;
            }
        }
        const uint32_t samples = frame.size() >= 4 ? Le32At(frame, 0) : 0;
        if (!whole) {
            ++cut_;
            samples_ += samples;
            return;
        }
        for (const Piece& p : pieces) {
            std::array<uint8_t, kHeaderSize> header = header_;
            PutLe32(&header[4], static_cast<uint32_t>(p.size + kHeaderSize - 8));
            PutLe32(&header[12], 0xFFFFFFFFu);  // the total: unknown here
            PutLe32(&header[16], samples_);
            PutLe32(&header[20], samples);
            std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(p.flagsAt), 8, header.begin() + 24);
            out.Put(header);
            out.Put(frame.subspan(p.dataAt, p.size));
            ++written_;
        }
        samples_ += samples;
    }

    std::array<uint8_t, kHeaderSize> header_{};
    bool severalBlocks_ = false;
    uint32_t samples_ = 0;  // the block index of the next frame; the total at the end
    uint64_t written_ = 0;
    uint64_t cut_ = 0;
};

}  // namespace

std::unique_ptr<TrackWriter> MakeWavPackWriter(std::string_view) { return std::make_unique<WavPackWriter>(); }


}  // namespace quillon
