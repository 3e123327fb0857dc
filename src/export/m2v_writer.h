// MPEG-1 and MPEG-2 video (V_MPEG1, V_MPEG2) as an elementary stream
// (.m2v), as mkvextract writes it: the frames as they are, and before a key
// frame that does not begin with a sequence header the last one seen (the
// CodecPrivate's at first, then each one a key frame brings with it), so
// that a player can start at any key frame.
#pragma once

#include <memory>
#include <string_view>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

std::unique_ptr<TrackWriter> MakeM2vWriter(std::string_view codecId);

}  // namespace quillon
