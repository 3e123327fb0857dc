// The block walk: the one way every single-track writer reads a track. It
// goes over the element list in document order and, for each Block,
// SimpleBlock or EncryptedBlock of the track, reads the block's frame data
// (the bytes after the lacing header) from the source file.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <string_view>
#include <vector>

#include "core/element_list.h"
#include "core/host.h"
#include "core/progress_pacer.h"
#include "core/source_file.h"
#include "export/frame_decoding.h"

namespace quillon {

// One block of the track as the walk hands it over.
struct WalkBlock {
    size_t row = 0;                        // the block's row in the element list
    uint64_t track = 0;                    // its track number
    int64_t timecode = 0;                  // cluster timecode + block timecode, in ticks
    int64_t duration = -1;                 // the group's BlockDuration in ticks; -1 when none
    int64_t discardPadding = 0;            // the group's DiscardPadding: nanoseconds of the sound not to be played
    bool keyframe = false;                 // a SimpleBlock marked key, or a Block whose group references no other
    std::span<const uint8_t> data;         // the frames back to back (empty when the bytes were not asked for)
    std::span<const uint32_t> frameSizes;  // each frame's size, in order; they add up to frameBytes
    std::span<const uint32_t> storedSizes; // each frame's size in the source (frameSizes unless decoded)
    uint64_t framesAt = 0;                 // where the first frame starts in the source
    uint64_t frameBytes = 0;               // the frames' bytes back to back (decoded ones: their decoded size)
    std::span<const uint8_t> addition;     // the group's first BlockAdditional (of its first BlockMore); empty when none
    bool additionLost = false;             // the group has one, but it is damaged or cannot be read
};

// Calls `take` with each frame of a block whose bytes the walk read, in order.
template <class Take>
void ForEachFrame(const WalkBlock& block, Take&& take) {
    size_t at = 0;
    for (uint32_t size : block.frameSizes) {
        take(block.data.subspan(at, size));
        at += size;
    }
}

enum class WalkStatus {
    Block,    // `block` holds the next block of the track
    End,      // no more blocks
    Stopped,  // the Host asked to stop
};

class BlockWalk {
public:
    // Blocks whose track number is `numberText` (a decimal number; any other
    // text matches no block). With a Host, the walk steps its progress to the
    // row index + 1 and polls its stop request every few hundred rows.
    BlockWalk(const tabrick& lista, SourceFile& source, std::string_view numberText, Host* host = nullptr);
    // Blocks of any of these tracks, in document order (a conversion that
    // interleaves two tracks walks them together).
    BlockWalk(const tabrick& lista, SourceFile& source, std::vector<uint64_t> tracks, Host* host = nullptr);

    // The frames of `track` are handed over decoded (header stripping put
    // back, zlib inflated); a block whose frames do not decode is left out.
    void SetFrameDecoding(uint64_t track, FrameDecoding decoding);
    // Without the bytes the walk hands over where the frames are
    // (framesAt, frameBytes) and reads nothing of them; a track with frames
    // to decode always has its bytes read.
    void SetBytesWanted(bool wanted) { bytesWanted_ = wanted; }
    // The same for one track of several: the walk reads only what its writer needs.
    void SetBytesWanted(uint64_t track, bool wanted);

    WalkStatus Next(WalkBlock& block);

    // Blocks of the track passed over because the file does not hold them
    // whole (a cut or damaged file), or their time is out of range: nothing
    // of them was delivered.
    uint64_t LeftOutDamaged() const { return leftOutDamaged_; }
    uint64_t LeftOutBadTime() const { return leftOutBadTime_; }
    // Blocks passed over because their compressed frames are damaged.
    uint64_t LeftOutUndecodable() const { return leftOutUndecodable_; }
    // The three counts above for one track of the walk.
    struct LeftOut {
        uint64_t damaged = 0;
        uint64_t badTime = 0;
        uint64_t undecodable = 0;
    };
    LeftOut LeftOutOf(uint64_t track) const;

private:
    bool Matches(const Tbrick& row) const;
    bool ClusterTimecode(const Tbrick& row, int64_t& time);
    int64_t BlockDuration(const Tbrick& row) const;
    int64_t DiscardPadding(const Tbrick& row) const;
    bool Keyframe(const Tbrick& row) const;
    void Addition(const Tbrick& row, WalkBlock& block);
    enum class ReadResult { Read, NotWhole, Undecodable };
    ReadResult Read(const Tbrick& row, WalkBlock& block);
    const FrameDecoding* DecodingOf(uint64_t track) const;
    bool BytesWanted(uint64_t track) const;
    LeftOut& Counts(uint64_t track);

    const tabrick& lista_;
    SourceFile& source_;
    ProgressPacer pacer_;  // every 512 rows
    std::vector<uint64_t> tracks_;  // empty: the number text is not a number
    size_t next_ = 0;
    uint64_t leftOutDamaged_ = 0;
    uint64_t leftOutBadTime_ = 0;
    uint64_t leftOutUndecodable_ = 0;
    std::vector<std::pair<uint64_t, LeftOut>> perTrack_;
    std::vector<uint64_t> noBytes_;  // tracks whose frames are not read
    int64_t clusterRow_ = -2;  // the cluster whose timecode is cached
    int64_t clusterTime_ = 0;
    bool clusterTimeKnown_ = true;
    std::vector<std::pair<uint64_t, FrameDecoding>> decodings_;  // a few tracks at most
    std::vector<uint8_t> decoded_;
    bool bytesWanted_ = true;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> assembled_;
    std::vector<uint32_t> sizes_;
    std::vector<uint32_t> storedSizes_;  // a decoded block's frame sizes before decoding
    std::vector<uint8_t> additionDecoded_;
    std::vector<uint8_t> addition_;  // a BlockAdditional too big to be held in its row
};

// Reads the frame data of the track's first block in list order into `out`,
// decoded as the track's ContentEncodings say.
// False when the track has no block or it cannot be read.
bool ReadFirstTrackBlock(const tabrick& lista, SourceFile& source, std::string_view numberText,
                         std::vector<uint8_t>& out);

}  // namespace quillon
