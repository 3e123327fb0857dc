// What the ContentEncodings of a track did to its frames, and undoing it:
// header stripping (bytes cut off the front of every frame) and zlib, in any
// order the muxer chained them. Encryption and the other compressions (bzlib,
// LZO, which no muxer of today writes) cannot be undone here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/element_list.h"

namespace quillon {

struct tTrackEntry;

struct FrameDecoding {
    enum class Step { Inflate, PutPrefix };
    // One step per encoding of the frames, in the order that undoes them
    // (the encoding applied last comes off first).
    struct Undo {
        Step step;
        std::vector<uint8_t> prefix;  // for PutPrefix
    };
    std::vector<Undo> frameSteps;
    bool codecPrivateInflate = false;  // zlib on the CodecPrivate as well

    bool Plain() const { return frameSteps.empty(); }
    // The one prefix when header stripping is all there is to undo (a
    // writer that copies runs of the source can put it in front itself).
    bool PrefixOnly() const { return frameSteps.size() == 1 && frameSteps[0].step == Step::PutPrefix; }
};

// Reads the track's ContentEncodings. False when they cannot be undone
// (encrypted frames, bzlib or LZO, a damaged setting).
bool ReadFrameDecoding(const tabrick& lista, std::string_view numberText, FrameDecoding& decoding);

// A frame as the encoder made it, into `out` (replaced). False when the
// compressed bytes are damaged or would grow past kMaxDecodedFrame.
bool DecodeFrame(const FrameDecoding& decoding, std::span<const uint8_t> stored, std::vector<uint8_t>& out);

// A BlockAdditional of a track whose frames are zlib-compressed: mkvmerge
// compresses the additions with the frames (WebVTT's cue settings), so one
// that inflates whole is taken inflated; false leaves it as it is.
bool DecodeAddition(const FrameDecoding& decoding, std::span<const uint8_t> stored, std::vector<uint8_t>& out);

// The CodecPrivate as the encoder made it; false when it does not inflate.
bool DecodeCodecPrivate(const FrameDecoding& decoding, std::span<const uint8_t> stored, std::vector<uint8_t>& out);
// The track's CodecPrivate as the encoder made it; empty when it has none or
// a compressed one does not inflate (a writer says what it misses).
std::vector<uint8_t> DecodedCodecPrivate(const tTrackEntry* track, const FrameDecoding& decoding);

// No frame of any codec comes near this; a zlib stream that claims more is
// damaged or hostile.
inline constexpr size_t kMaxDecodedFrame = size_t(256) << 20;

}  // namespace quillon
