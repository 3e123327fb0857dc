#include "export/block_walk.h"

#include <algorithm>

#include "core/generated/element_ids.h"
#include "core/mkv_model.h"
#include "core/value_text.h"
#include "reader/element_queries.h"
#include "reader/subtree_copy.h"

namespace quillon {
BlockWalk::BlockWalk(const tabrick& lista, SourceFile& source, std::string_view numberText, Host* host)
    : lista_(lista), source_(source), pacer_(host, 512) {
    if (IsDigits(numberText) && numberText.size() <= 19) tracks_.push_back(TextToUInt64(numberText));
}

BlockWalk::BlockWalk(const tabrick& lista, SourceFile& source, std::vector<uint64_t> tracks, Host* host)
    : lista_(lista), source_(source), pacer_(host, 512), tracks_(std::move(tracks)) {}

bool BlockWalk::Matches(const Tbrick& row) const {
    return row.isBlock() && std::find(tracks_.begin(), tracks_.end(), row.block.trackNumber) != tracks_.end();
}

// TimeCode of the enclosing Cluster; 0 when no Cluster encloses the block or
// it has no TimeCode; false when its TimeCode is damaged or out of range.
// Cached per cluster: a cluster without a TimeCode would otherwise be
// searched once per block.
bool BlockWalk::ClusterTimecode(const Tbrick& row, int64_t& time) {
    int32_t at = row.parent;
    while (at >= 0 && lista_[at].id() != kCluster) at = lista_[at].parent;
    if (at < 0) {
        time = 0;
        return true;
    }
    if (at != clusterRow_) {
        clusterRow_ = at;
        clusterTime_ = 0;
        clusterTimeKnown_ = true;
        const int row = FindChildElement(lista_, kTimeCode, at);
        if (row >= 0) {
            const Tbrick& time = lista_[row];
            clusterTimeKnown_ = time.damage == 0 && time.hasValue && time.Unsigned() <= uint64_t(kMaxBlockTime);
            if (clusterTimeKnown_) clusterTime_ = time.Signed();
        }
    }
    time = clusterTime_;
    return clusterTimeKnown_;
}

// Only a BlockGroup carries a BlockDuration.
int64_t BlockWalk::BlockDuration(const Tbrick& row) const {
    if (row.parent < 0 || lista_[row.parent].id() != kBlockGroup) return -1;
    const std::string text = FindChildValue(lista_, kBlockDuration, row.parent);
    return IsDigits(text) && TextToInt64(text) <= kMaxBlockTime ? TextToInt64(text) : -1;
}

// Padding an encoder added at the end of its last frames (ffmpeg writes it
// for the last block of a track): positive nanoseconds, 0 when there is none.
int64_t BlockWalk::DiscardPadding(const Tbrick& row) const {
    if (row.parent < 0 || lista_[row.parent].id() != kBlockGroup) return 0;
    const std::string text = FindChildValue(lista_, kDiscardPadding, row.parent);
    return IsDigits(text) && TextToInt64(text) <= kMaxBlockTime ? TextToInt64(text) : 0;
}

bool BlockWalk::Keyframe(const Tbrick& row) const {
    if (row.parent >= 0 && lista_[row.parent].id() == kBlockGroup)
        return FindChildElement(lista_, kReferenceBlock, row.parent) < 0;
    return row.block.keyFrame() != 0;
}

void BlockWalk::SetFrameDecoding(uint64_t track, FrameDecoding decoding) {
    for (auto& [t, d] : decodings_)
        if (t == track) {
            d = std::move(decoding);
            return;
        }
    decodings_.emplace_back(track, std::move(decoding));
}

void BlockWalk::SetBytesWanted(uint64_t track, bool wanted) {
    std::erase(noBytes_, track);
    if (!wanted) noBytes_.push_back(track);
}

bool BlockWalk::BytesWanted(uint64_t track) const {
    return bytesWanted_ && std::find(noBytes_.begin(), noBytes_.end(), track) == noBytes_.end();
}

BlockWalk::LeftOut& BlockWalk::Counts(uint64_t track) {
    for (auto& [t, counts] : perTrack_)
        if (t == track) return counts;
    return perTrack_.emplace_back(track, LeftOut{}).second;
}

BlockWalk::LeftOut BlockWalk::LeftOutOf(uint64_t track) const {
    for (const auto& [t, counts] : perTrack_)
        if (t == track) return counts;
    return {};
}

const FrameDecoding* BlockWalk::DecodingOf(uint64_t track) const {
    for (const auto& [t, d] : decodings_)
        if (t == track && !d.Plain()) return &d;
    return nullptr;
}

// What a BlockGroup adds to its block (WebVTT's cue settings, VP9's alpha):
// the first BlockAdditional of the first BlockMore, as readers take it.
void BlockWalk::Addition(const Tbrick& row, WalkBlock& block) {
    block.addition = {};
    block.additionLost = false;
    if (row.parent < 0 || lista_[row.parent].id() != kBlockGroup) return;
    const int additions = FindChildElement(lista_, kBlockAdditions, row.parent);
    const int more = additions < 0 ? -1 : FindChildElement(lista_, kBlockMore, additions);
    const int at = more < 0 ? -1 : FindChildElement(lista_, kBlockAdditional, more);
    if (at < 0) return;
    const Tbrick& additional = lista_[at];
    // What the scan did not hold is read here, up to a size no addition of a frame comes near.
    constexpr uint64_t kMaxAddition = 16u << 20;
    if ((additional.damage & (kPastParent | kBadValueSize | kOutOfPlace)) != 0 || additional.dataSize > kMaxAddition) {
        block.additionLost = true;
    } else if (additional.hasValue) {
        block.addition = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(additional.bytes.data()), additional.bytes.size());
    } else if (ReadElementData(source_, additional, addition_)) {
        block.addition = addition_;
    } else {
        block.additionLost = true;
    }
}

BlockWalk::ReadResult BlockWalk::Read(const Tbrick& row, WalkBlock& block) {
    const Tblock& header = row.block;
    const uint64_t length = row.totalSize - header.dataOffset;
    // The file may have shrunk since it was scanned: bytes past its end are nobody's.
    if (!source_.Holds(row.position, row.totalSize)) return ReadResult::NotWhole;

    sizes_.assign(header.frameCount, 0);
    for (size_t k = 0; k < header.frameCount; ++k) sizes_[k] = header.frameSize(k);
    if (header.frameCount == 1 && header.lacedSizes.empty()) sizes_[0] = static_cast<uint32_t>(length);
    // Bytes that no frame size accounts for (fixed lacing's remainder) belong to no frame.
    uint64_t used = 0;
    for (uint32_t s : sizes_) used += s;
    block.framesAt = row.position + header.dataOffset;
    block.frameBytes = std::min(used, length);
    block.frameSizes = std::span<const uint32_t>(sizes_.data(), sizes_.size());
    block.storedSizes = block.frameSizes;
    block.data = {};
    const FrameDecoding* decoding = DecodingOf(header.trackNumber);
    if (!BytesWanted(header.trackNumber) && !decoding) return ReadResult::Read;

    if (!source_.ReadAt(block.framesAt, static_cast<size_t>(length), buffer_)) return ReadResult::NotWhole;
    if (!decoding) {
        block.data = std::span<const uint8_t>(buffer_.data(), static_cast<size_t>(block.frameBytes));
        return ReadResult::Read;
    }
    storedSizes_ = sizes_;
    block.storedSizes = std::span<const uint32_t>(storedSizes_.data(), storedSizes_.size());
    assembled_.clear();
    size_t at = 0;
    for (uint32_t& size : sizes_) {
        if (at + size > block.frameBytes) return ReadResult::NotWhole;
        if (!DecodeFrame(*decoding, std::span<const uint8_t>(buffer_.data() + at, size), decoded_) ||
            decoded_.size() > UINT32_MAX || assembled_.size() + decoded_.size() > kMaxDecodedFrame)
            return ReadResult::Undecodable;
        assembled_.insert(assembled_.end(), decoded_.begin(), decoded_.end());
        at += size;
        size = static_cast<uint32_t>(decoded_.size());
    }
    block.data = std::span<const uint8_t>(assembled_.data(), assembled_.size());
    block.frameBytes = assembled_.size();
    return ReadResult::Read;
}

WalkStatus BlockWalk::Next(WalkBlock& block) {
    const size_t count = lista_.size();
    while (next_ < count) {
        const size_t index = next_++;
        if (next_ == count ? pacer_.Report(next_) : pacer_.Step(next_)) return WalkStatus::Stopped;
        const Tbrick& row = lista_[index];
        if (!Matches(row)) continue;
        int64_t clusterTime = 0;
        // A block the scan found cut or damaged would hand over bytes nobody
        // can vouch for; a block whose time is lost would be written at a wrong one.
        const ReadResult read = row.intactBlock() ? Read(row, block) : ReadResult::NotWhole;
        if (read != ReadResult::Read) {
            LeftOut& counts = Counts(row.block.trackNumber);
            ++(read == ReadResult::Undecodable ? counts.undecodable : counts.damaged);
            ++(read == ReadResult::Undecodable ? leftOutUndecodable_ : leftOutDamaged_);
            continue;
        }
        if (!ClusterTimecode(row, clusterTime)) {
            ++Counts(row.block.trackNumber).badTime;
            ++leftOutBadTime_;
            continue;
        }
        block.row = index;
        block.track = row.block.trackNumber;
        block.timecode = clusterTime + row.block.timecode;
        block.duration = BlockDuration(row);
        block.discardPadding = DiscardPadding(row);
        block.keyframe = Keyframe(row);
        Addition(row, block);
        if (const FrameDecoding* decoding = DecodingOf(block.track); decoding && !block.addition.empty() &&
                                                                     DecodeAddition(*decoding, block.addition, additionDecoded_))
            block.addition = additionDecoded_;
        return WalkStatus::Block;
    }
    return WalkStatus::End;
}

bool ReadFirstTrackBlock(const tabrick& lista, SourceFile& source, std::string_view numberText, std::vector<uint8_t>& out) {
    BlockWalk walk(lista, source, numberText);
    FrameDecoding decoding;
    if (!ReadFrameDecoding(lista, numberText, decoding)) return false;
    if (IsDigits(numberText) && numberText.size() <= 19) walk.SetFrameDecoding(TextToUInt64(numberText), std::move(decoding));
    WalkBlock block;
    if (walk.Next(block) != WalkStatus::Block) return false;
    out.assign(block.data.begin(), block.data.end());
    return true;
}

}  // namespace quillon
