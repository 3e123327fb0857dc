#include "export/caf_writer.h"

#include <bit>

#include "export/export_driver.h"

namespace quillon {
namespace {

constexpr size_t kAlacConfigSize = 24;  // the ALAC configuration: frame length, depth, channels, rate ...
constexpr uint64_t kHeldRoom = 16384;   // the first 'free' chunk's data: room for the packet table
constexpr uint64_t kPaktFixed = 24;     // packets, valid frames, priming and remainder frames
constexpr uint32_t kMaxAlacChannels = 8;

// CAF channel layout tags and channel bits for 3 to 8 channels.
constexpr uint32_t Layout(uint32_t tag, uint32_t channels) { return tag << 16 | channels; }
enum : uint32_t { L = 1, R = 2, C = 4, Lfe = 8, Ls = 0x10, Rs = 0x20, Lc = 0x40, Rc = 0x80, Cs = 0x100 };
struct ChannelLayout {
    uint32_t tag;
    uint32_t bitmap;
};
constexpr ChannelLayout kLayouts[] = {
    {Layout(113, 3), L | R | C},                        // MPEG 3.0 B
    {Layout(116, 4), L | R | C | Cs},                   // MPEG 4.0 B
    {Layout(120, 5), L | R | C | Ls | Rs},              // MPEG 5.0 D
    {Layout(124, 6), L | R | C | Ls | Rs | Lfe},        // MPEG 5.1 D
    {Layout(142, 7), L | R | C | Ls | Rs | Cs | Lfe},   // AAC 6.1
    {Layout(127, 8), L | R | C | Lc | Rc | Ls | Rs | Lfe},  // MPEG 7.1 B
};

class Bytes {
public:
    Bytes& Text(std::string_view four) {
        out.insert(out.end(), four.begin(), four.end());
        return *this;
    }
    Bytes& Be(uint64_t value, int bytes) {
        for (int k = bytes - 1; k >= 0; --k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
        return *this;
    }
    Bytes& Raw(std::span<const uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return *this;
    }
    std::vector<uint8_t> out;
};

uint32_t Be32At(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

class CafWriter : public TrackWriter {
public:
    bool Prepare(const ExportTrack& track) override {
        if (track.codecId != "A_ALAC") return Fail("В CAF пишется только звук ALAC (A_ALAC); кодек трека: ", track.codecId);
        // frameLength, compatibleVersion, bitDepth, pb, mb, kb, numChannels, maxRun, maxFrameBytes, avgBitRate, sampleRate
        const std::vector<uint8_t>& config = track.codecPrivate;
        if (config.size() != kAlacConfigSize || Be32At(config, 0) == 0 || config[4] != 0 || config[9] == 0 ||
            config[9] > kMaxAlacChannels)
            return Fail("CodecPrivate дорожки — не 24 байта настроек ALAC. Экспорт прерван.");
        config_ = config;
        framesPerPacket_ = Be32At(config, 0);
        channels_ = config[9];  // the decoder's count; the track's normally says the same
        sampleRate_ = track.audio.samplingFrequency;
        return true;
    }

    bool Begin(ExportSink& out) override {
        Bytes head;
        head.Text("caff").Be(1, 2).Be(0, 2);
        head.Text("desc").Be(32, 8).Be(std::bit_cast<uint64_t>(double(sampleRate_)), 8).Text("alac");
        head.Be(0, 4).Be(0, 4).Be(framesPerPacket_, 4).Be(channels_, 4).Be(0, 4);
        // The magic cookie: frma, the alac atom (size, 'alac', version flags, the config),
        // for more than two channels the channel layout info atom, the terminator atom.
        const bool layout = channels_ > 2;
        const ChannelLayout chan = layout ? kLayouts[channels_ - 3] : ChannelLayout{};
        head.Text("kuki").Be(12 + 12 + kAlacConfigSize + 8 + (layout ? 24 : 0), 8);
        head.Be(12, 4).Text("frma").Text("alac");
        head.Be(12 + kAlacConfigSize, 4).Text("alac").Be(0, 4).Raw(config_);
        if (layout) head.Be(24, 4).Text("chan").Be(0, 4).Be(chan.tag, 4).Be(0, 4).Be(0, 4);
        head.Be(8, 4).Be(0, 4);
        if (layout) head.Text("chan").Be(12, 8).Be(chan.tag, 4).Be(chan.bitmap, 4).Be(0, 4);
        out.Put(head.out);

        roomAt_ = out.Position();
        Bytes room;
        room.Text("free").Be(kHeldRoom, 8);
        room.out.resize(room.out.size() + kHeldRoom, 0);
        out.Put(room.out);
        dataAt_ = out.Position();
        Bytes data;
        data.Text("data").Be(~uint64_t{0}, 8).Be(1, 4);  // size unknown until the end; edit count 1
        out.Put(data.out);
        return true;
    }

    bool WantsBytes() const override { return false; }

    bool Block(const WalkBlock& block, ExportSink& out) override {
        uint64_t at = 0;
        for (uint32_t size : block.frameSizes) {
            PutFrameBytes(out, block, at, size);
            at += size;
            AppendCafVarint(size, sizes_);
            ++packets_;
            bytes_ += size;
        }
        return true;
    }

    bool Finish(ExportSink& out) override {
        Bytes pakt;
        pakt.Text("pakt").Be(kPaktFixed + sizes_.size(), 8);
        pakt.Be(packets_, 8).Be(packets_ * framesPerPacket_, 8).Be(0, 4).Be(0, 4).Raw(sizes_);
        // What is left of the held room must take a 'free' chunk's 12-byte
        // header (with at least 4 bytes in it), or be nothing at all.
        const int64_t left = static_cast<int64_t>(dataAt_) - static_cast<int64_t>(roomAt_ + pakt.out.size());
        if (left != 0 && left < 16) {
            out.Put(pakt.out);
        } else {
            if (left > 0) {
                pakt.Text("free").Be(static_cast<uint64_t>(left) - 12, 8);
                pakt.out.resize(pakt.out.size() + static_cast<size_t>(left) - 12, 0);
            }
            // A failed write fails the file, which the save tells with the system's reason.
            out.Overwrite(roomAt_, pakt.out);
        }
        Bytes size;
        size.Be(bytes_ + 4, 8);  // the edit count counts in the chunk's size
        out.Overwrite(dataAt_ + 4, size.out);
        return true;
    }

private:
    std::vector<uint8_t> config_;
    uint32_t framesPerPacket_ = 0;
    uint32_t channels_ = 0;
    uint32_t sampleRate_ = 0;
    uint64_t roomAt_ = 0;
    uint64_t dataAt_ = 0;
    std::vector<uint8_t> sizes_;
    uint64_t packets_ = 0;
    uint64_t bytes_ = 0;
};

}  // namespace

void AppendCafVarint(uint64_t value, std::vector<uint8_t>& out) {
    int groups = 1;
    while (groups < 10 && (value >> (7 * groups)) != 0) ++groups;
    for (int g = groups - 1; g > 0; --g) out.push_back(static_cast<uint8_t>(0x80 | ((value >> (7 * g)) & 0x7F)));
    out.push_back(static_cast<uint8_t>(value & 0x7F));
}

std::unique_ptr<TrackWriter> MakeCafWriter(std::string_view) { return std::make_unique<CafWriter>(); }


}  // namespace quillon
