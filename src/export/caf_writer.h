// ALAC (A_ALAC) in a Core Audio Format file (.caf), laid out as mkvextract
// lays it out: the file header; 'desc' (the track's sample rate, 'alac', the
// frames per packet of the ALAC configuration, its channels); 'kuki', the
// magic cookie as CAF wants it for ALAC: a 'frma' atom, the 'alac' atom
// around the 24-byte ALAC configuration of the CodecPrivate, for more than
// two channels a channel layout info atom, and the terminator atom; for more
// than two channels a 'chan' chunk; a 'free' chunk of 16384 bytes that holds
// room for the packet table; then the 'data' chunk (edit count 1, then the
// frames back to back). At the end the 'pakt' chunk (the packet count, the
// frames they hold, and each packet's size as a variable-length integer) is
// written into the room held for it, a smaller 'free' chunk filling the rest,
// or behind the data when it does not fit, and the data chunk's size is
// filled in.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

// Appends a CAF variable-length integer: 7 bits a byte, the most significant
// group first, the top bit set on every byte but the last.
void AppendCafVarint(uint64_t value, std::vector<uint8_t>& out);

std::unique_ptr<TrackWriter> MakeCafWriter(std::string_view codecId);

}  // namespace quillon
