#include "engine/platform/DialogLayout.h"

#include <algorithm>

#include "engine/platform/NativeDialog.h"

namespace engine {

DialogLayout DialogLayout::of(const NativeDialog& dialog, int screenWidth, int screenHeight) {
    DialogLayout l;
    l.unit = static_cast<float>(std::min(screenWidth, screenHeight)) / 720.0f;
    float u = l.unit;
    int lines = 1 + static_cast<int>(std::count(dialog.message().begin(), dialog.message().end(), '\n'));
    float width = 600 * u;
    float titleHeight = 80 * u;
    float messageHeight = (40 + 44 * static_cast<float>(lines)) * u;
    float buttonHeight = 96 * u;
    float height = titleHeight + messageHeight + buttonHeight + 60 * u;
    l.panel = {(static_cast<float>(screenWidth) - width) / 2, (static_cast<float>(screenHeight) - height) / 2, width, height};
    l.title = {l.panel.x + 30 * u, l.panel.y + height - 20 * u - titleHeight, width - 60 * u, titleHeight};
    l.message = {l.panel.x + 30 * u, l.title.y - messageHeight, width - 60 * u, messageHeight};
    std::size_t count = dialog.buttons().size();
    if (count == 0) return l;
    float gap = 20 * u;
    float each = (width - 60 * u - gap * static_cast<float>(count - 1)) / static_cast<float>(count);
    for (std::size_t i = 0; i < count; ++i)
        l.buttons.push_back({l.panel.x + 30 * u + static_cast<float>(i) * (each + gap), l.panel.y + 30 * u, each, buttonHeight});
    return l;
}

int DialogLayout::buttonAt(Vec2 point) const {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].contains(point)) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
