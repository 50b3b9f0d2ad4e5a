#pragma once

#include <vector>

#include "app/audio/Audio_Controller.h"
#include "app/content/ShelfHooks.h"
#include "engine/core/Component.h"

namespace testing_support {

// The shelf's side of a request, as the shelf manager keeps it.
class TestShelf : public engine::Component, public ShelfHooks {
public:
    bool swipe = false;
    // Starts true, so a request that asks before SetIsDownLoading is called finds a download
    // running.
    bool downloading = true;
    bool IsSwipe() const override { return swipe; }
    void SetIsSwipe(bool allowed) override { swipe = allowed; }
    bool IsDownLoading() const override { return downloading; }
    void SetIsDownLoading(bool running) override { downloading = running; }
    bool IsMove() const override { return moving; }
    Audio_Controller* AudioCon() const override { return getComponent<Audio_Controller>(); }
    std::vector<BookItemHooks*> ItemBookState_ControllerList() const override { return items; }
    engine::GameObject* dupge() const override { return cover; }
    void SwipeControll(SwipeState state) override { swipes.push_back(state); }
    void Updating_InfoMsg(bool updating) override { infoMessages.push_back(updating); }
    void CompleteDownLoadCheck() override { ++completed; }
    // Notes the number and nothing more: items keeps its entries.
    void Delete_Book(int bookNumber) override { deleted.push_back(bookNumber); }
    engine::GameObject* cover = nullptr;
    bool moving = false;
    std::vector<int> deleted;
    std::vector<SwipeState> swipes;
    std::vector<BookItemHooks*> items;
    std::vector<bool> infoMessages;
    int completed = 0;
};

// A book item that writes down what it is told.
class TestItem : public engine::Component, public BookItemHooks {
public:
    BookItemState state = BookItemState::DownLoad;
    std::vector<BookItemState> states;
    int blinks = 0;
    engine::ProgressBar* bar = nullptr;
    engine::Text* label = nullptr;
    engine::GameObject* cover = nullptr;
    // Repeats are recorded too. Assigning state directly, as putOldPack does, leaves states
    // untouched, so the history holds just what came through this call.
    void SetBookState(BookItemState s) override {
        state = s;
        states.push_back(s);
    }
    BookItemState GetBookState() const override { return state; }
    engine::ProgressBar* DownLoadBar() const override { return bar; }
    engine::Text* downloadText() const override { return label; }
    void ActiveBlink() override { ++blinks; }
    engine::GameObject* MainDupge() const override { return cover; }
};

}  // namespace testing_support
