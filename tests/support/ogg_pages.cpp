#include "support/ogg_pages.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "export/ogg_stream.h"

namespace quillon::test {

std::vector<OggPage> ReadOggPages(const std::vector<uint8_t>& bytes) {
    std::vector<OggPage> pages;
    const auto le = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | bytes[at + i];
        return v;
    };
    size_t at = 0;
    while (at + 27 <= bytes.size() && std::equal(bytes.begin() + at, bytes.begin() + at + 4, "OggS")) {
        const size_t count = bytes[at + 26];
        if (at + 27 + count > bytes.size()) break;
        OggPage page;
        page.flags = bytes[at + 5];
        page.granule = static_cast<int64_t>(le(at + 6, 8));
        page.serial = static_cast<uint32_t>(le(at + 14, 4));
        page.sequence = static_cast<uint32_t>(le(at + 18, 4));
        page.lacing.assign(bytes.begin() + at + 27, bytes.begin() + at + 27 + count);
        size_t size = 0;
        for (uint8_t v : page.lacing) size += v;
        const size_t total = 27 + count + size;
        if (at + total > bytes.size()) break;
        page.data.assign(bytes.begin() + at + 27 + count, bytes.begin() + at + total);
        std::vector<uint8_t> zeroed(bytes.begin() + at, bytes.begin() + at + total);
        std::fill(zeroed.begin() + 22, zeroed.begin() + 26, 0);
        EXPECT_EQ(OggCrc(zeroed), le(at + 22, 4)) << "checksum of page " << pages.size();
        pages.push_back(std::move(page));
        at += total;
    }
    EXPECT_EQ(at, bytes.size()) << "the stream is whole pages up to " << at;
    return pages;
}

}  // namespace quillon::test
