// WavPack 4 (A_WAVPACK4) as a .wv file. Matroska keeps of each WavPack block
// only what its 32-byte "wvpk" header does not say elsewhere: a frame is the
// block's sample count, flags and CRC, then its data; a frame of more than
// two channels holds the sample count once and then several blocks, each as
// flags, CRC, data size and data. Each block gets its header back: the
// version from the CodecPrivate's two bytes, track and index 0, the block
// index counted over the samples before it, and the sample count, flags and
// CRC of the frame. The total sample count is unknown (all bits set) in every
// header but the first, which gets the total at the end, as mkvextract writes
// it. Correction data of the hybrid mode (BlockAdditions) is not written.
#pragma once

#include <memory>
#include <string_view>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

std::unique_ptr<TrackWriter> MakeWavPackWriter(std::string_view codecId);

}  // namespace quillon
