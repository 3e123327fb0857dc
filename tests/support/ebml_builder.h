// Builds EBML bytes for test fixtures: elements, masters, blocks and whole
// minimal Matroska files, written to temporary files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace quillon::test {

using ByteVec = std::vector<uint8_t>;

ByteVec IdBytes(uint32_t id);
// Size field of `value`, minimal width unless `width` is given.
ByteVec SizeField(uint64_t value, int width = 0);
ByteVec Cat(std::initializer_list<ByteVec> parts);
ByteVec Joined(const std::vector<ByteVec>& parts);

ByteVec Element(uint32_t id, const ByteVec& data, int sizeWidth = 0);
ByteVec Master(uint32_t id, std::initializer_list<ByteVec> children);
ByteVec MasterOf(uint32_t id, const std::vector<ByteVec>& children);
// A master whose size field says "unknown" (8 bytes of all ones).
ByteVec UnknownSizeMaster(uint32_t id, const std::vector<ByteVec>& children);
ByteVec Uint(uint32_t id, uint64_t value);
ByteVec Int(uint32_t id, int64_t value);
ByteVec Str(uint32_t id, const std::string& text);
ByteVec Float(uint32_t id, double value);
ByteVec Binary(uint32_t id, const ByteVec& bytes);

// Block payload: track vint, 16-bit timecode, flags, then `rest` (lace
// header and frames, as given).
ByteVec BlockPayload(uint64_t track, int16_t timecode, uint8_t flags, const ByteVec& rest);
ByteVec SimpleBlock(uint64_t track, int16_t timecode, uint8_t flags, const ByteVec& rest);
// Xiph lacing of the frames: count - 1, the sizes of all but the last, then
// the frames (a SimpleBlock's rest with flags 0x02).
ByteVec XiphLaced(const std::vector<ByteVec>& frames);
ByteVec Frame(size_t size, uint8_t fill = 0x55);
// A frame whose bytes tell where they come from: no run of it repeats
// within 251 bytes, and frames of other seeds differ.
ByteVec Numbered(size_t size, uint8_t seed = 0);

// The bytes zlib-compressed, as a muxer stores a frame of a track whose
// ContentEncoding says zlib.
ByteVec Deflated(const ByteVec& bytes);
// A ContentEncoding: order, scope (1 frames, 2 CodecPrivate), compression
// algorithm (0 zlib, 3 header stripping) and its settings (the stripped bytes).
ByteVec ContentEncoding(uint64_t order, uint64_t scope, uint64_t algo, const ByteVec& settings = {});

// An Info holding `children` and, as the format asks of every file, a
// MuxingApp and a WritingApp (added when `children` have none).
ByteVec InfoMaster(const std::vector<ByteVec>& children);
// EBML header with DocType "matroska".
ByteVec EbmlHeader();
// EBML header + Segment holding `children`.
ByteVec MatroskaFile(const std::vector<ByteVec>& segmentChildren);
// A TrackEntry with number, type and codec (plus `extra` children).
ByteVec TrackEntry(uint64_t number, uint64_t type, const std::string& codec, const std::vector<ByteVec>& extra = {});

// Writes the bytes to a fresh temporary file and returns its path; the file
// is removed when the TempFile goes.
class TempFile {
public:
    explicit TempFile(const ByteVec& bytes, const std::string& suffix = ".mkv");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace quillon::test
