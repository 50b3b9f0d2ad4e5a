/*
 * Keeps the dialogs and turns input into closing them and running their actions. A dialog is
 * created, shown and then closed by a press or a dismissal; both go through close() and then
 * runAction(), so an action finds its dialog already off the screen and may show another. One list
 * holds the dialogs created, the other those showing, and both share ownership. Pointer input acts
 * on the last one showing.
 */
#include "engine/platform/DialogService.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/DialogLayout.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace engine {

std::shared_ptr<NativeDialog> DialogService::create(std::string title, std::string message) {
    // Dialogs that closed and that nobody holds any more are let go here.
    std::erase_if(created_, [](const auto& d) { return d.use_count() == 1 && !d->isShowing(); });
    auto dialog = std::make_shared<NativeDialog>(*this, std::move(title), std::move(message));
    created_.push_back(dialog);
    return dialog;
}

// Does nothing for a dialog that is already showing or did not come from create(). The list is
// searched because only a reference arrives, while showing_ needs a shared owner.
void DialogService::show(NativeDialog& dialog) {
    if (dialog.showing_) return;
    auto owner = std::find_if(created_.begin(), created_.end(), [&](const auto& d) { return d.get() == &dialog; });
    if (owner == created_.end()) return;
    dialog.showing_ = true;
    showing_.push_back(*owner);
    ++shownCount_;
    trace_.emit("dialog", {{"title", dialog.title()}, {"message", dialog.message()}, {"buttons", dialog.captions()}});
    log_.info("dialog: " + dialog.title() + " / " + dialog.message());
}

// Returns the owning pointer so the caller can keep the dialog alive while its action runs; null
// means it was not showing.
std::shared_ptr<NativeDialog> DialogService::close(NativeDialog& dialog, const std::string* button) {
    auto it = std::find_if(showing_.begin(), showing_.end(), [&](const auto& d) { return d.get() == &dialog; });
    if (it == showing_.end()) return nullptr;
    std::shared_ptr<NativeDialog> closed = *it;
    showing_.erase(it);
    dialog.showing_ = false;
    // A dismissal is traced with a null button, which sets it apart from any caption.
    trace_.emit("dialog_closed", {{"button", button ? nlohmann::ordered_json(*button) : nlohmann::ordered_json()}});
    log_.info(button ? "dialog closed with " + *button : "dialog dismissed");
    return closed;
}

// An empty action is skipped. Exceptions derived from std::exception end here in the log; others
// pass on to the caller.
void DialogService::runAction(const std::string& what, const std::function<void()>& action) {
    if (!action) return;
    // A failing action is reported and the app goes on, as with any other press.
    try {
        action();
    } catch (const std::exception& e) {
        log_.error(what + " failed: " + e.what());
    }
}

bool DialogService::press(std::string_view caption) {
    NativeDialog* dialog = top();
    if (!dialog) return false;
    auto button = std::find_if(dialog->buttons_.begin(), dialog->buttons_.end(), [&](const auto& b) { return b.caption == caption; });
    if (button == dialog->buttons_.end()) return false;
    // Action and caption are copied, so they stay valid whatever becomes of the dialog's button
    // list.
    auto action = button->onPress;
    std::string pressed = button->caption;
    // Kept alive until its action has run, even when nobody else holds it.
    auto closed = close(*dialog, &pressed);
    runAction("dialog button \"" + pressed + "\"", action);
    return true;
}

bool DialogService::dismiss() {
    NativeDialog* dialog = top();
    if (!dialog) return false;
    auto action = dialog->onDismiss_;
    auto closed = close(*dialog, nullptr);
    runAction("dialog dismissal", action);
    return true;
}

void DialogService::takeInput(Engine& engine) {
    if (!anyShowing()) return;
    Input& input = engine.input();
    if (input.getKeyDown(Key::Escape)) {
        // Consumed so that nothing reading the key later in the frame also reacts to it.
        input.consumeKeyDown(Key::Escape);
        engine.runGuarded("closing a dialog", [this] { dismiss(); });
    }
    pressButtonUnderPointer(engine);
    // Runs after the button test, which still needs the pointer, and even if the last dialog has
    // just closed, so that touch does not fall through.
    input.consumePointer();
}

void DialogService::pressButtonUnderPointer(Engine& engine) {
    // A press goes down and up on the same drawn button of the top dialog.
    NativeDialog* dialog = top();
    // Escape may have closed the last dialog just before this.
    if (!dialog) return;
    Input& input = engine.input();
    auto layout = DialogLayout::of(*dialog, engine.screen().width(), engine.screen().height(), textMeasure());
    // A press outside the buttons stores -1, which no release can match.
    if (input.getMouseButtonDown(0)) buttonDown_ = layout.buttonAt(input.mousePosition());
    if (!input.getMouseButtonUp(0)) return;
    int released = layout.buttonAt(input.mousePosition());
    if (released < 0 || released != buttonDown_) return;
    // Reset before the press, so the index is not carried over to the next dialog.
    buttonDown_ = -1;
    std::string caption = dialog->buttons()[static_cast<std::size_t>(released)].caption;
    // The caption is captured by value, since press() closes the dialog it came from.
    engine.runGuarded("a dialog button", [this, caption] { press(caption); });
}

}  // namespace engine
