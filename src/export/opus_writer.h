// Opus in Ogg (.opus): the OpusHead of the CodecPrivate on a page of its
// own, an OpusTags packet of ours (a vendor string, no comments) on the next,
// then the frames as packets, paged as libogg pages them (so the pages are
// those of mkvextract but for the serial number and the OpusTags). Granule
// positions count 48 kHz samples from the first packet's start, as the packets'
// TOC bytes give their lengths: the decoder's pre-skip (the track's
// CodecDelay) is counted in them, and a block's DiscardPadding is taken off, so
// the last page's granule ends the sound where the Matroska track ends it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

// Whether `head` is a whole OpusHead of version 0.x: its fixed 19 bytes, and
// for a channel mapping family other than 0 the two stream counts and one
// mapping byte per channel behind them.
bool IsWholeOpusHead(std::span<const uint8_t> head);

// The packet's length in 48 kHz samples from its TOC byte (and frame count
// byte); nothing for a packet too short to say or longer than 120 ms.
std::optional<uint32_t> OpusPacketSamples(std::span<const uint8_t> packet);

std::unique_ptr<TrackWriter> MakeOpusWriter(std::string_view codecId);

}  // namespace quillon
