// FLAC: the track's CodecPrivate (the "fLaC" marker and the metadata blocks,
// as Matroska stores them), then the frames back to back.
#pragma once

#include <memory>
#include <string_view>

#include "core/document.h"
#include "core/host.h"
#include "core/save_outcome.h"
#include "export/export_type.h"

namespace quillon {

class TrackWriter;

std::unique_ptr<TrackWriter> MakeFlacWriter(std::string_view codecId);
SaveOutcome SaveFLAC(Document& doc, Host& host, const ExportRequest& request);

}  // namespace quillon
