#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How wide and how tall text is drawn at a pixel size: the display's fonts answer, so that
// what is laid out is what is drawn; without a display an estimate does.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual float width(std::string_view text, float pixelSize, bool bold) const = 0;
    virtual float lineHeight(float pixelSize) const = 0;

    // The lines the text takes in that width: words wrap at spaces, "\n" always breaks, and
    // a word wider than the whole line is broken between its characters.
    std::vector<std::string> wrap(std::string_view text, float pixelSize, bool bold, float maxWidth) const;
    // The narrowest width, down to `floor` of it, in which the text still takes as many
    // lines as in `maxWidth`: its lines come out even, with no lone word on the last.
    float balancedWidth(std::string_view text, float pixelSize, bool bold, float maxWidth, float floor = 0.6f) const;
};

// An estimate for when no fonts are there: Latin letters and digits half the pixel size
// wide, every other character (Hangul) the whole pixel size.
class EstimatedTextMeasure : public TextMeasure {
public:
    float width(std::string_view text, float pixelSize, bool bold) const override;
    float lineHeight(float pixelSize) const override { return pixelSize * 1.25f; }
};

}  // namespace engine
