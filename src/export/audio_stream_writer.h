// AC-3, MP3, E-AC-3, DTS and TrueHD/MLP: the track's frames back to back,
// with no header of any kind.
#pragma once

#include <memory>
#include <string_view>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

std::unique_ptr<TrackWriter> MakeAudioStreamWriter(std::string_view codecId);
SaveOutcome SaveAudioStream(Document& doc, Host& host, const ExportRequest& request);

}  // namespace quillon
