// What a writer makes of a source's string: the text the check finds no
// fault in, with as little of the source's text lost as can be.
#include <gtest/gtest.h>

#include <string>

#include "core/dictionary.h"
#include "core/generated/element_ids.h"
#include "core/written_text.h"
#include "reader/value_rules.h"

namespace quillon {
namespace {

using namespace std::string_literals;

TEST(WritableText, EveryStringPassesTheCheckOfItsType) {
    const struct {
        uint32_t id;  // a UTF-8 Title or an ASCII CodecID
        std::string source;
        std::string written;
    } cases[] = {
        {kTitle, "Фильм", "Фильм"},
        {kTitle, "Film\0\0"s, "Film\0\0"s},                            // zero padding at the end stays
        {kTitle, "cut \xD0"s, "cut \xEF\xBF\xBD"s},                     // a cut sequence
        {kTitle, "ab\0cd"s, "ab\xEF\xBF\xBD" "cd"s},                    // a zero inside the text is no padding
        {kTitle, "ab\0\0cd\0"s, "ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd\0"s},
        {kCodecID, "A_AC3\0"s, "A_AC3\0"s},
        {kCodecID, "A_\x01" "AC3"s, "A_?AC3"s},
        {kCodecID, "A_\0AC3"s, "A_?AC3"s},
        {kCodecID, "\0"s, "\0"s},
    };
    for (const auto& c : cases) {
        const int row = FindElementById(c.id);
        ASSERT_GE(row, 0);
        const std::string written = WritableText(DictionaryRow(row).valueType, c.source);
        EXPECT_EQ(written, c.written) << c.source;
        const Bytes data(reinterpret_cast<const uint8_t*>(written.data()), written.size());
        EXPECT_FALSE(CheckValue(row, data).broken) << c.source;
    }
}

}  // namespace
}  // namespace quillon
