#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Forward.h"

namespace engine {

// A modal platform dialog: a title, a message, buttons added one by one that appear in that
// order, and an optional action for when it is closed otherwise (the back key).
class NativeDialog {
public:
    struct Button {
        std::string caption;
        std::function<void()> onPress;
    };

    NativeDialog(DialogService& service, std::string title, std::string message)
        : service_(service), title_(std::move(title)), message_(std::move(message)) {}

    void addButton(std::string caption, std::function<void()> onPress);
    void setDismissAction(std::function<void()> onDismiss) { onDismiss_ = std::move(onDismiss); }
    // Shows it above every other dialog; showing it twice does nothing.
    void show();
    // Closes it without running any of its actions.
    void close();

    bool isShowing() const { return showing_; }
    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<Button>& buttons() const { return buttons_; }
    std::vector<std::string> captions() const;

private:
    friend class DialogService;

    DialogService& service_;
    std::string title_;
    std::string message_;
    std::vector<Button> buttons_;
    std::function<void()> onDismiss_;
    bool showing_ = false;
};

}  // namespace engine
