// VobSub subtitles (S_VOBSUB) as the .idx and .sub pair DVD rippers and
// players know, as mkvextract writes them. Each block is one subpicture
// unit (SPU); in the .sub it is wrapped in 2048-byte MPEG program-stream
// packs (a pack header, private-stream-1 PES packets of substream 0x20 with
// the block's time as PTS, padding to the end of the last pack). The .idx
// holds the CodecPrivate (size, palette and the rest of the rip's settings),
// the track's language and, per block, its time and where its first pack
// starts in the .sub. A block whose BlockDuration differs from the SPU's own
// stop time gets the BlockDuration as that time, as the muxer meant it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

// What an SPU's chain of control sequences says of its stop time.
enum class SpuStop {
    Found,   // `at` is where the date of the sequence that stops the display lies
             // (its first two bytes; in units of 1024/90000 s)
    None,    // the chain ends without one
    Broken,  // the chain points backwards or runs past the SPU's end
};
SpuStop FindSpuStop(std::span<const uint8_t> spu, size_t& at);

// The language an .idx names: the ISO 639-1 code where there is one
// ("ger", "de-CH" → "de"), else the ISO 639-2 code; "--" when not known.
std::string IdxLanguage(std::string_view language);

std::unique_ptr<TrackWriter> MakeVobSubWriter(std::string_view codecId);

}  // namespace quillon
