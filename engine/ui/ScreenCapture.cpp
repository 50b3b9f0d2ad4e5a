#include "engine/ui/ScreenCapture.h"

#include "engine/ui/RawImage.h"

namespace engine {

void ScreenCapture::request(std::shared_ptr<Texture> into) {
    if (!into) return;
    for (const auto& weak : pending_)
        if (weak.lock() == into) return;
    pending_.push_back(into);
}

std::vector<std::shared_ptr<Texture>> ScreenCapture::take() {
    std::vector<std::shared_ptr<Texture>> wanted;
    // A texture whose owner has gone is not worth a read of the screen.
    for (auto& weak : pending_)
        if (auto texture = weak.lock()) wanted.push_back(std::move(texture));
    pending_.clear();
    return wanted;
}

}  // namespace engine
