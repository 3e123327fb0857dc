// An Ogg stream read back page by page, for tests to look at what a writer
// put on each page.
#pragma once

#include <cstdint>
#include <vector>

namespace quillon::test {

struct OggPage {
    uint8_t flags = 0;
    int64_t granule = 0;
    uint32_t serial = 0;
    uint32_t sequence = 0;
    std::vector<uint8_t> lacing;
    std::vector<uint8_t> data;  // the page's body: its packets and pieces of packets
    // The same packets on the same place of the stream: all but the serial
    // number (a writer's own pick) and the checksum (which covers it).
    bool SamePacketsAs(const OggPage& other) const {
        return flags == other.flags && granule == other.granule && sequence == other.sequence &&
               lacing == other.lacing && data == other.data;
    }
};

// The pages from the start of `bytes`, in order. Fails the current test
// where a page's checksum is wrong or the bytes are not whole pages to
// their end.
std::vector<OggPage> ReadOggPages(const std::vector<uint8_t>& bytes);

}  // namespace quillon::test
