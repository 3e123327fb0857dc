// Theora video (V_THEORA) in an Ogg stream: the three headers from the
// CodecPrivate on pages of their own, then one packet per frame on a page of
// its own, each with the granule position Theora defines: the number of the
// last keyframe (counted from 1) shifted by the identification header's
// keyframe shift, plus the frames since it.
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

// The keyframe granule shift of a Theora identification header; -1 when the
// header is not one.
int TheoraKeyframeShift(std::span<const uint8_t> identification);

std::unique_ptr<TrackWriter> MakeTheoraWriter(std::string_view codecId);

}  // namespace quillon
