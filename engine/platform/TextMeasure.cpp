/*
 * Breaks text into lines and finds even widths for it, using only the virtual width method, so the
 * same logic serves real fonts and the estimate. balancedWidth calls wrap repeatedly and compares
 * line counts.
 */
#include "engine/platform/TextMeasure.h"

namespace engine {

namespace {
// The byte length of the UTF-8 character that starts with this byte.
std::size_t charLength(unsigned char lead) {
    // Continuation bytes count as 1, so the result is never 0 and loops that step by it always
    // move on.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

std::vector<std::string> TextMeasure::wrap(std::string_view text, float pixelSize, bool bold, float maxWidth) const {
    std::vector<std::string> lines(1);
    auto fits = [&](const std::string& line) { return width(line, pixelSize, bold) <= maxWidth; };
    std::size_t at = 0;
    // Equality is allowed so that empty text or text after a final break still passes through
    // once, with an empty word.
    while (at <= text.size()) {
        std::size_t end = text.find_first_of(" \n", at);
        std::string_view word = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        std::string& line = lines.back();
        std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (fits(joined)) {
            line = joined;
        } else {
            if (!line.empty()) lines.emplace_back();
            // A word too wide for any line goes on in pieces that fit.
            for (std::size_t c = 0; c < word.size();) {
                std::size_t n = charLength(static_cast<unsigned char>(word[c]));
                std::string next = lines.back() + std::string(word.substr(c, n));
                // The first character goes onto an empty line even if it is too wide, which avoids
                // a blank line before it.
                if (!lines.back().empty() && !fits(next)) lines.emplace_back();
                lines.back() += std::string(word.substr(c, n));
                c += n;
            }
        }
        if (end == std::string_view::npos) break;
        if (text[end] == '\n') lines.emplace_back();
        at = end + 1;
    }
    return lines;
}

float TextMeasure::balancedWidth(std::string_view text, float pixelSize, bool bold, float maxWidth, float floor) const {
    std::size_t lines = wrap(text, pixelSize, bold, maxWidth).size();
    if (lines < 2) return maxWidth;
    float low = maxWidth * floor, high = maxWidth;
    // Halves the range while high stays a width known to give the same line count. For 400 and a
    // floor of 0.6, the range of 160 shrinks to about 0.04.
    for (int i = 0; i < 12; ++i) {
        float mid = (low + high) / 2;
        if (wrap(text, pixelSize, bold, mid).size() == lines) high = mid;
        else low = mid;
    }
    return high;
}

float EstimatedTextMeasure::width(std::string_view text, float pixelSize, bool) const {
    float total = 0;
    for (std::size_t i = 0; i < text.size(); i += charLength(static_cast<unsigned char>(text[i])))
        total += static_cast<unsigned char>(text[i]) < 0x80 ? pixelSize * 0.5f : pixelSize;
    return total;
}

}  // namespace engine
