#pragma once

#include <string>
#include <vector>

#include "app/content/BookItemState.h"
#include "app/content/SwipeState.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Text.h"

class Audio_Controller;

// What the pack managers, swipe detectors and deletion need of a book item; the book
// item implements it.
class BookItemHooks {
public:
    virtual ~BookItemHooks() = default;
    virtual void SetBookState(BookItemState state) = 0;
    virtual BookItemState GetBookState() const = 0;
    // The item's progress bar, or null.
    virtual engine::ProgressBar* DownLoadBar() const = 0;
    // The item's progress label ("files done/total"), or null.
    virtual engine::Text* downloadText() const = 0;
    // Restarts the camera button's attention blink when that button shows.
    virtual void ActiveBlink() = 0;
    // The shelf's cover overlay.
    virtual engine::GameObject* MainDupge() const = 0;
};

// What the pack managers, swipe detectors and deletion need of the shelf manager, found on
// the screen's object tagged "ObjectManager"; the shelf manager implements it. While a pack
// request runs the caller has shown the cover and set IsSwipe false and IsDownLoading true;
// the pack manager undoes all three when the request ends.
class ShelfHooks {
public:
    virtual ~ShelfHooks() = default;
    virtual bool IsSwipe() const = 0;
    virtual void SetIsSwipe(bool allowed) = 0;
    virtual bool IsDownLoading() const = 0;
    virtual void SetIsDownLoading(bool running) = 0;
    virtual bool IsMove() const = 0;
    virtual Audio_Controller* AudioCon() const = 0;
    // The ten book items, by book slot index.
    virtual std::vector<BookItemHooks*> ItemBookState_ControllerList() const = 0;
    // The shelf's cover overlay.
    virtual engine::GameObject* dupge() const = 0;
    virtual void SwipeControll(SwipeState state) = 0;
    virtual void Updating_InfoMsg(bool updating) = 0;
    virtual void CompleteDownLoadCheck() = 0;
    virtual void Delete_Book(int bookNumber) = 0;
};
