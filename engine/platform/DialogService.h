#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/platform/NativeDialog.h"
#include "engine/platform/TextMeasure.h"

namespace engine {

// The dialogs that are showing, topmost last. The window draws them above everything and
// the headless runner presses them by caption; tests read and press them the same way.
// Every dialog shown and closed goes to the trace.
class DialogService {
public:
    DialogService(Trace& trace, Log& log) : trace_(trace), log_(log) {}

    std::shared_ptr<NativeDialog> create(std::string title, std::string message);

    bool anyShowing() const { return !showing_.empty(); }
    NativeDialog* top() const { return showing_.empty() ? nullptr : showing_.back().get(); }
    std::size_t showingCount() const { return showing_.size(); }
    // How many dialogs have been shown since the start, for tests.
    std::size_t shownCount() const { return shownCount_; }

    // Presses the top dialog's first button with this caption: the dialog closes, then the
    // button's action runs. False when no dialog shows or it has no such button.
    bool press(std::string_view caption);
    // Closes the top dialog otherwise, as the back key does, and runs its dismiss action.
    bool dismiss();

    // A modal dialog takes the frame's input: the back key closes it, a press down and up
    // on one of its drawn buttons presses it, and no touch reaches what lies below.
    void takeInput(Engine& engine);

    // How the dialogs' texts are measured for their layout: the display's fonts once it has
    // them (null goes back to the estimate). The display draws with the same measure.
    void setTextMeasure(const TextMeasure* measure) { measure_ = measure; }
    const TextMeasure& textMeasure() const { return measure_ ? *measure_ : estimate_; }

private:
    friend class NativeDialog;

    void show(NativeDialog& dialog);
    // Takes the dialog off the screen; `button` is the caption pressed, or null.
    std::shared_ptr<NativeDialog> close(NativeDialog& dialog, const std::string* button);
    void runAction(const std::string& what, const std::function<void()>& action);
    void pressButtonUnderPointer(Engine& engine);

    Trace& trace_;
    Log& log_;
    std::vector<std::shared_ptr<NativeDialog>> created_;
    std::vector<std::shared_ptr<NativeDialog>> showing_;
    std::size_t shownCount_ = 0;
    int buttonDown_ = -1;
    EstimatedTextMeasure estimate_;
    const TextMeasure* measure_ = nullptr;
};

}  // namespace engine
