/*
 * Gathers a dialog's buttons and leaves showing and closing to the DialogService, which receives
 * the dialog by reference; captions come back in the order the buttons were added.
 */
#include "engine/platform/NativeDialog.h"

#include "engine/platform/DialogService.h"

namespace engine {

void NativeDialog::addButton(std::string caption, std::function<void()> onPress) {
    buttons_.push_back({std::move(caption), std::move(onPress)});
}

void NativeDialog::show() { service_.show(*this); }

void NativeDialog::close() { service_.close(*this, nullptr); }

std::vector<std::string> NativeDialog::captions() const {
    std::vector<std::string> list;
    for (const auto& b : buttons_) list.push_back(b.caption);
    return list;
}

}  // namespace engine
