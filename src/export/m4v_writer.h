// MPEG-4 Visual video (V_MPEG4/ISO/SP, ASP, AP, and Video for Windows
// tracks whose BITMAPINFOHEADER names an MPEG-4 Visual codec: XVID, DIVX,
// DX50 ...) as a raw elementary stream (.m4v): the frames as they are, with
// the decoder configuration (the VOS, VO and VOL headers the muxer kept in
// the CodecPrivate, or behind a VfW track's BITMAPINFOHEADER) before the
// first frame when that frame does not bring a VOL header of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

// Whether a VfW track's CodecPrivate (a BITMAPINFOHEADER) names an MPEG-4
// Visual codec by its compression FourCC.
bool VfwHoldsMpeg4Visual(std::span<const uint8_t> bitmapInfo);

std::unique_ptr<TrackWriter> MakeM4vWriter(std::string_view codecId);

}  // namespace quillon
