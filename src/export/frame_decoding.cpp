#include "export/frame_decoding.h"

#include <zlib.h>

#include <algorithm>

#include "core/generated/element_ids.h"
#include "core/mkv_model.h"
#include "core/value_text.h"
#include "reader/element_queries.h"
#include "reader/track_table.h"

namespace quillon {
namespace {

constexpr uint64_t kScopeFrames = 1;
constexpr uint64_t kScopeCodecPrivate = 2;
constexpr char kAlgoZlib[] = "0";
constexpr char kAlgoHeaderStripping[] = "3";

uint64_t NumberOr(const std::string& text, uint64_t fallback) { return IsDigits(text) ? TextToUInt64(text) : fallback; }

bool HexBytes(const std::string& hex, std::vector<uint8_t>& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) out.push_back(HexByte(std::string_view(hex).substr(i, 2)));
    return true;
}

// Inflates a whole zlib stream into `out`, growing it as needed up to the limit.
bool Inflate(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    size_t produced = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        if (out.size() - produced < 4096) {
            const size_t grown = std::max<size_t>(out.size() * 2, in.size() * 4 + 4096);
            if (grown > kMaxDecodedFrame + 4096) break;
            out.resize(grown);
        }
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        result = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
        // No progress with input left over: the stream is cut.
        if (result == Z_BUF_ERROR || (result == Z_OK && z.avail_in == 0 && z.avail_out != 0)) break;
    }
    inflateEnd(&z);
    out.resize(produced);
    return result == Z_STREAM_END && produced <= kMaxDecodedFrame;
}

}  // namespace

bool ReadFrameDecoding(const tabrick& lista, std::string_view numberText, FrameDecoding& decoding) {
    decoding = {};
    const int entry = TrackEntryRow(lista, numberText);
    const int encodings = entry < 0 ? -1 : FindChildElement(lista, kContentEncodings, entry);
    if (encodings < 0) return true;
    struct Encoding {
        uint64_t order;
        FrameDecoding::Undo undo;
    };
    std::vector<Encoding> onFrames;
    for (int e = FindChildElement(lista, kContentEncoding, encodings); e >= 0;
         e = FindNextChild(lista, kContentEncoding, encodings, e)) {
        const uint64_t scope = NumberOr(FindChildValue(lista, kContentEncodingScope, e), kScopeFrames);
        const uint64_t order = NumberOr(FindChildValue(lista, kContentEncodingOrder, e), 0);
        const bool encrypted = FindChildValue(lista, kContentEncodingType, e) == "1" ||
                               FindChildElement(lista, kContentEncryption, e) >= 0;
        if (encrypted) {
            if (scope & (kScopeFrames | kScopeCodecPrivate)) return false;
            continue;
        }
        const int compression = FindChildElement(lista, kContentCompression, e);
        std::string algo = compression < 0 ? std::string() : FindChildValue(lista, kContentCompAlgo, compression);
        if (algo.empty()) algo = kAlgoZlib;
        FrameDecoding::Undo undo;
        if (algo == kAlgoZlib) {
            undo.step = FrameDecoding::Step::Inflate;
            if (scope & kScopeCodecPrivate) decoding.codecPrivateInflate = true;
        } else if (algo == kAlgoHeaderStripping) {
            // Of the CodecPrivate, header stripping means nothing.
            undo.step = FrameDecoding::Step::PutPrefix;
            if (!HexBytes(FindChildValue(lista, kContentCompSettings, compression), undo.prefix)) return false;
            if (undo.prefix.empty()) continue;
        } else if (scope & (kScopeFrames | kScopeCodecPrivate)) {
            return false;
        } else {
            continue;
        }
        if (scope & kScopeFrames) onFrames.push_back({order, std::move(undo)});
    }
    // The highest order was applied last when the file was made: it comes off first.
    std::stable_sort(onFrames.begin(), onFrames.end(), [](const Encoding& a, const Encoding& b) { return a.order > b.order; });
    for (Encoding& e : onFrames) decoding.frameSteps.push_back(std::move(e.undo));
    return true;
}

bool DecodeFrame(const FrameDecoding& decoding, std::span<const uint8_t> stored, std::vector<uint8_t>& out) {
    out.assign(stored.begin(), stored.end());
    std::vector<uint8_t> step;
    for (const FrameDecoding::Undo& undo : decoding.frameSteps) {
        if (undo.step == FrameDecoding::Step::Inflate) {
            if (!Inflate(out, step)) return false;
            out.swap(step);
        } else {
            if (out.size() + undo.prefix.size() > kMaxDecodedFrame) return false;
            out.insert(out.begin(), undo.prefix.begin(), undo.prefix.end());
        }
    }
    return true;
}

bool DecodeAddition(const FrameDecoding& decoding, std::span<const uint8_t> stored, std::vector<uint8_t>& out) {
    const bool inflated = std::any_of(decoding.frameSteps.begin(), decoding.frameSteps.end(),
                                      [](const FrameDecoding::Undo& u) { return u.step == FrameDecoding::Step::Inflate; });
    return inflated && Inflate(stored, out);
}

bool DecodeCodecPrivate(const FrameDecoding& decoding, std::span<const uint8_t> stored, std::vector<uint8_t>& out) {
    if (!decoding.codecPrivateInflate) {
        out.assign(stored.begin(), stored.end());
        return true;
    }
    return Inflate(stored, out);
}

std::vector<uint8_t> DecodedCodecPrivate(const tTrackEntry* track, const FrameDecoding& decoding) {
    std::vector<uint8_t> bytes;
    if (track && track->codecPrivate.present && !DecodeCodecPrivate(decoding, track->codecPrivate.value, bytes))
        bytes.clear();
    return bytes;
}

}  // namespace quillon
