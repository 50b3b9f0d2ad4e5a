/*
 * Computes a dialog's rectangles from its texts and the screen size. Widths are settled first,
 * then the texts are wrapped to them, which gives the heights, and last the panel is centred and
 * filled from its top and bottom edges. The result depends on the arguments alone, so drawing and
 * hit testing agree as long as they pass the same ones.
 */
#include "engine/platform/DialogLayout.h"

#include <algorithm>

#include "engine/platform/NativeDialog.h"
#include "engine/platform/TextMeasure.h"

namespace engine {

namespace {
// The widest caption at a size.
float widestCaption(const NativeDialog& dialog, const TextMeasure& measure, float size) {
    float widest = 0;
    for (const auto& caption : dialog.captions()) widest = std::max(widest, measure.width(caption, size, false));
    return widest;
}
}  // namespace

DialogLayout DialogLayout::of(const NativeDialog& dialog, int screenWidth, int screenHeight, const TextMeasure& measure) {
    DialogLayout l;
    auto w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    // A 1080 by 1920 screen gives 1.5, and so does the same screen turned sideways.
    l.unit = std::min(w, h) / 720.0f;
    float u = l.unit;
    // At unit 1.5 on a 1080 wide screen this is min(900, 1008) = 900; the side margins never fall
    // under 16 pixels.
    float width = std::min(600 * u, w - 2 * std::max(16.0f, 24 * u));
    float pad = 30 * u;
    float inner = width - 2 * pad;

    l.titleSize = 38 * u;
    l.messageSize = 32 * u;
    l.titleLines = measure.wrap(dialog.title(), l.titleSize, true, inner);
    // The balanced width must also be the wrapping width below, or the lines would break elsewhere
    // than measured.
    float messageWidth = measure.balancedWidth(dialog.message(), l.messageSize, false, inner);
    l.messageLines = measure.wrap(dialog.message(), l.messageSize, false, messageWidth);
    float titleHeight = static_cast<float>(l.titleLines.size()) * measure.lineHeight(l.titleSize);
    float messageHeight = static_cast<float>(l.messageLines.size()) * measure.lineHeight(l.messageSize);

    // Captions step down a little to stay in a row; past that the buttons stand one above
    // the other, each as wide as the panel allows.
    std::size_t count = dialog.captions().size();
    float gap = 20 * u;
    float captionRoom = 16 * u;
    // With inner 810, gap 30 and two buttons each gets 390. No buttons would divide by zero, hence
    // the test.
    float each = count ? (inner - gap * static_cast<float>(count - 1)) / static_cast<float>(count) : inner;
    l.captionSize = 34 * u;
    while (l.captionSize > 26 * u && widestCaption(dialog, measure, l.captionSize) + 2 * captionRoom > each) l.captionSize -= 1;
    // Tested again after the loop, which may have ended at its lower size limit with a caption
    // still too wide.
    l.stacked = count > 1 && widestCaption(dialog, measure, l.captionSize) + 2 * captionRoom > each;
    if (l.stacked) {
        // Stacked buttons have the whole inner width, so the search starts over from full size.
        l.captionSize = 34 * u;
        while (l.captionSize > 12 && widestCaption(dialog, measure, l.captionSize) + 2 * captionRoom > inner) l.captionSize -= 1;
    }
    float buttonHeight = (l.stacked ? 84 : 96) * u;
    float buttonGap = 16 * u;
    // The count - 1 is reached only when stacked, with two buttons or more, so the unsigned
    // subtraction cannot wrap.
    float buttonsHeight = count == 0  ? 0
                          : l.stacked ? static_cast<float>(count) * buttonHeight + static_cast<float>(count - 1) * buttonGap
                                      : buttonHeight;

    float top = 28 * u, afterTitle = 18 * u, aboveButtons = 36 * u, bottom = 30 * u;
    float height = top + titleHeight + afterTitle + messageHeight + aboveButtons + buttonsHeight + bottom;
    l.panel = {(w - width) / 2, (h - height) / 2, width, height};
    // y grows upwards, so the title and message are placed down from the top edge and the buttons
    // up from the bottom one.
    float panelTop = l.panel.y + height;
    l.title = {l.panel.x + pad, panelTop - top - titleHeight, inner, titleHeight};
    l.message = {l.panel.x + (width - messageWidth) / 2, l.title.y - afterTitle - messageHeight, messageWidth, messageHeight};
    for (std::size_t i = 0; i < count; ++i) {
        auto k = static_cast<float>(i);
        // The first button goes on top when stacked: of two at unit 1.5 it stands 126 + 24 = 150
        // above the second. In a row it is leftmost.
        if (l.stacked)
            l.buttons.push_back({l.panel.x + pad, l.panel.y + bottom + (static_cast<float>(count - 1) - k) * (buttonHeight + buttonGap),
                                 inner, buttonHeight});
        else l.buttons.push_back({l.panel.x + pad + k * (each + gap), l.panel.y + bottom, each, buttonHeight});
    }
    return l;
}

// The index follows the order of the dialog's captions.
int DialogLayout::buttonAt(Vec2 point) const {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].contains(point)) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
