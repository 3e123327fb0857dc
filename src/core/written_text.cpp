#include "core/written_text.h"

#include "core/utf8.h"

namespace quillon {

namespace {

// Where the zero padding at the end begins (the text's size without any).
size_t PaddingStart(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == 0) --end;
    return end;
}

}  // namespace

std::string WritableText(char valueType, std::string_view text) {
    if (valueType != '8' && valueType != 's') return std::string(text);
    // A reader stops at a string's first zero byte: a zero with text after it
    // would hide that text and break the rule that only padding follows.
    // It is marked as any other byte the type forbids, so nothing is hidden.
    const size_t end = PaddingStart(text);
    const std::string_view body = text.substr(0, end), padding = text.substr(end);
    std::string written;
    if (valueType == '8') {
        for (size_t at = 0; at < body.size();) {
            const size_t zero = body.find('\0', at);
            const std::string_view run = body.substr(at, zero == std::string_view::npos ? std::string_view::npos : zero - at);
            written += ValidUtf8(run);
            if (zero == std::string_view::npos) break;
            AppendUtf8(written, 0xFFFD);
            at = zero + 1;
        }
    } else {
        written.assign(body);
        for (char& c : written)
            if (c < 0x20 || c > 0x7E) c = '?';
    }
    written.append(padding);
    return written;
}

}  // namespace quillon
