// WebVTT subtitles (S_TEXT/WEBVTT) as a .vtt file, laid out as mkvextract
// writes them: a UTF-8 BOM, the CodecPrivate (the file's header and its
// global STYLE and NOTE blocks), then every cue after a blank line: the NOTE
// blocks that stood before it, its identifier, its times with its settings,
// its text. The comments, identifier and settings come from the block's
// BlockAdditional ("settings\nidentifier\ncomments"), as the muxer stored them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

// "01:02:03.045" from nanoseconds, rounded to the millisecond; hours take
// more digits past 99, a negative time gets a "-".
std::string WebVttTime(int64_t nanoseconds);

// A cue's text with the times inside it ("<00:01.500>", which the muxer
// stored relative to the cue's start) moved back to the film's time.
std::string ShiftCueTimes(std::string_view text, int64_t startNanoseconds);

std::unique_ptr<TrackWriter> MakeWebVttWriter(std::string_view codecId);

}  // namespace quillon
