// TTA (A_TTA1) as a .tta file: the 22-byte TTA1 header (format 1, the
// track's channels, bit depth and sample rate, the sample count, its CRC-32),
// the seek table (each frame's size, then the table's CRC-32), then the
// frames back to back. The table comes before the frames, so the frames are
// written at the end from where they lie in the source.
//
// The sample count: every frame but the last is a whole TTA frame (256/245
// s); the last one lasts the last duration the track gives (the last block's
// BlockDuration, else the track's DefaultDuration). mkvextract counts so too,
// but cuts the count down to a whole sample where we take the nearest: its
// count of a mkvmerge file is often one sample short, and a decoder then
// rejects the last frame. Where the track gives no duration (ffmpeg's files)
// the sound ends at the file's Duration; that is a guess, told as a warning:
// ffmpeg's Duration of such a file runs past the sound, and the last frame
// then does not decode (nor does it from the Matroska file).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

// The sample count of the header: `frames` frames, the last one lasting
// `lastSeconds` at `rate` Hz (to the nearest sample, at least one and at
// most a whole frame's).
uint32_t TtaSampleCount(uint32_t rate, uint64_t frames, long double lastSeconds);

std::unique_ptr<TrackWriter> MakeTtaWriter(std::string_view codecId);

}  // namespace quillon
