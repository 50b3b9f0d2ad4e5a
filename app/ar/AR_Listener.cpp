/*
 * Turns the tracker's target numbers into page names, and page names into scene changes.
 * OnSymbolFound gathers names and starts one delayed task, which passes them in order to
 * HandleTrackerName. The first name that opens content marks the frame as handled, and the rest
 * are dropped. The opened page's name is kept in DataManager's static openedPage, which
 * AdmittedFindings reads to hold that page back.
 */
#include "app/ar/AR_Listener.h"

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/audio/AudioManager.h"
#include "app/audio/Audio_Controller.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/PlatformKind.h"

namespace {

// Empty text gives no fields, and a separator at the end adds no empty field; two separators in a
// row do give an empty one between them. The field counts tested by the callers rely on this.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::stringstream in(text);
    for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
    return fields;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Books count from 1 and the list from 0, so book 1 reads entry 0. A number outside the list
// counts as not downloaded.
bool downloaded(const DataManager& manager, int book) {
    return book >= 1 && static_cast<std::size_t>(book) <= manager.bookDownLoadList.size() &&
           manager.bookDownLoadList[static_cast<std::size_t>(book - 1)] == 1;
}

}  // namespace

void AR_Listener::OnSymbolFound(int id) {
    if (handledThisFrame()) {
        engine().log().info("a later report of the same frame is not handled, a move has started: " + std::to_string(id));
        return;
    }
    std::string name = nameOf(id);
    if (name.empty()) return;
    engine().log().info("Found symbol with id: " + name);
    engine().trace().emit("page_found", {{"id", id}, {"tracker", name}});
    // Reports of the same frame share its moment, and are handled in turn after it.
    found_.push_back(name);
    // Only the first name plays the sound and starts the task; later ones just join the list the
    // task will read.
    if (found_.size() > 1) return;
    playFound();
    startTask(kFoundTask, foundMoment());
}

engine::Task AR_Listener::foundMoment() {
    co_await engine::seconds(kFoundMoment);
    // The list is taken over and emptied before any name is handled, so a report arriving later
    // starts a new moment instead of joining this one. The clear is needed because a moved-from
    // vector has no guaranteed content.
    std::vector<std::string> names = std::move(found_);
    found_.clear();
    for (const std::string& name : names) {
        // All names are handled in the frame the task resumes in, so a move begun by one name
        // stops those after it. A dialog marks nothing, and the next name is still tried.
        if (handledThisFrame()) {
            engine().log().info("a later report of the same frame is not handled, a move has started: " + name);
            continue;
        }
        HandleTrackerName(name);
    }
}

void AR_Listener::playFound() {
    auto* holder = engine().findWithTag("ObjectManager");
    auto* controller = holder ? holder->getComponent<Audio_Controller>() : nullptr;
    // A missing holder, controller or list leaves the clip null: the sound is skipped and the page
    // still opens.
    engine::AudioClipPtr clip = controller && controller->Audio_List() ? controller->Audio_List()->GetAudioClip(kFoundClip) : nullptr;
    if (!clip) {
        engine().log().info("the camera screen has no found sound");
        return;
    }
    AudioManager::Main(engine()).PlayNewSoundClip(clip, kFoundClip, 1.0f, false, false, nullptr);
}

// Must be called for frames without findings too, since those are what let the time out of view
// run up.
std::vector<int> AR_Listener::AdmittedFindings(const std::vector<int>& found) {
    const std::string& held = DataManager::openedPage;
    if (held.empty()) return found;
    double now = engine().time().time();
    // Time away is counted from the first call with a page held, not from when the page was
    // opened, so time spent in its content does not count.
    if (!watchingHeld_) {
        watchingHeld_ = true;
        heldSeenAt_ = now;
    }
    bool heldInView = false, another = false;
    for (int id : found) {
        std::string name = nameOf(id);
        if (name == held) heldInView = true;
        else if (!name.empty()) another = true;
    }
    // With the held page last seen at 10.0 seconds, a call at 10.9 still holds it and one at 11.0
    // releases it. Another named page releases it at once, and then the whole list is admitted,
    // the held page included if it is also in view.
    if (another || (!heldInView && now - heldSeenAt_ >= kAwayToOpenAgain)) {
        engine().log().info(another ? "another page is before the camera: '" + held + "' may open again"
                                    : "'" + held + "' left the camera's view: it may open again");
        DataManager::openedPage.clear();
        // The next page to be held starts its own watch.
        watchingHeld_ = false;
        if (another) return found;
        return {};
    }
    if (heldInView) heldSeenAt_ = now;
    return {};
}

void AR_Listener::OnSymbolLost(int id) { engine().log().info("Lost symbol with id:" + std::to_string(id)); }

std::string AR_Listener::nameOf(int id) const {
    // With combined names the target number alone decides the page, and the current tracker is not
    // consulted.
    if (!combinedNames.empty()) {
        if (id >= 0 && static_cast<std::size_t>(id) < combinedNames.size()) return combinedNames[static_cast<std::size_t>(id)];
        engine().log().warning("no page for target " + std::to_string(id) + " of the downloaded books");
        return {};
    }
    std::vector<std::string> fields = split(DataManager::currentTracker, '_');
    if (fields.size() < 3) {
        engine().log().warning("the tracker '" + DataManager::currentTracker + "' names no book");
        return {};
    }
    // The third field of the tracker's name gives the book, and the target number is looked up
    // within that book.
    int bookNum = DataManager::IntParseFast(fields[2]);
    std::string name = trackerMatching ? trackerMatching->GetTrackerName(bookNum, id) : std::string();
    if (name.empty())
        engine().log().warning("no page for target " + std::to_string(id) + " of book " + std::to_string(bookNum) + " ('" +
                               DataManager::currentTracker + "')");
    return name;
}

void AR_Listener::HandleTrackerName(const std::string& name) {
    DataManager* manager = DataManager::current.get();
    str = split(name, '_');
    // A page name needs at least four fields: the second is the book's code and the last its kind.
    if (!manager || str.size() < 4) {
        engine().log().warning("the page '" + name + "' cannot be opened");
        return;
    }
    int code = DataManager::IntParseFast(str[1]);
    if (code == 0) return openSample(name);
    // Codes above 30 stand for the same books as those from 1: 33 becomes book 3.
    int book = code > 30 ? code - 30 : code;
    if (book < 1 || book > DataManager::kBookCount) {
        engine().log().warning("the page '" + name + "' names no book");
        return;
    }
    if (!downloaded(*manager, book)) {
        engine().log().info("다운 받지 않은 책 : " + std::to_string(book) + "권");
        return showNotDownloaded(book);
    }
    DataManager::partNum = book;
    engine().log().info("BookNum: " + std::to_string(DataManager::partNum));
    const std::string& kind = str.back();
    // Only these kinds need a row in the video table; an AR page is stopped here only by the
    // noVideo list.
    bool video = kind == "2D" || kind == "3D" || kind == "1D";
    // A page without a row in the video table has no video, as one listed so.
    if (std::find(noVideo.begin(), noVideo.end(), name) != noVideo.end() || (video && !DataManager::videoNameDic.contains(name))) {
        engine().log().info("Video 가 없습니다.");
        return showNoVideo();
    }
    if (video) return openVideo(book, name);
    // A page of any other kind ends here without a move or a dialog.
    if (kind == "AR") {
        markHandled();
        DataManager::openedPage = name;
        // The container scene is the one loaded; nextSceneName carries the page's name in lower
        // case.
        manager->nextSceneName = lowerCase(name);
        engine().trace().emit("content", {{"scene", manager->projectFolder + "_Contaner"}, {"partNum", book}, {"video", nullptr}});
        manager->GoToLoad(manager->projectFolder + "_Contaner");
    }
}

// Called only after HandleTrackerName has found a manager, so it is not tested again. The page's
// code is 0, so the book comes from sampleBookNum.
void AR_Listener::openSample(const std::string& name) {
    DataManager* manager = DataManager::current.get();
    if (!downloaded(*manager, sampleBookNum)) {
        engine().log().info("다운 받지 않은 책 : " + std::to_string(sampleBookNum + 30) + "권");
        // The number shown is the code above 30: sample book 1 appears as 31.
        return showNotDownloaded(sampleBookNum + 30);
    }
    if (!DataManager::videoNameDic.contains(name)) {
        engine().log().info("Video 가 없습니다.");
        return showNoVideo();
    }
    DataManager::partNum = sampleBookNum;
    openVideo(sampleBookNum, name);
}

// Callers must have checked that the name has a row in videoNameDic, because the subscript would
// otherwise add an empty one. The loading scene is entered first, with the "_Ani" scene left in
// nextSceneName.
void AR_Listener::openVideo(int book, const std::string& name) {
    DataManager* manager = DataManager::current.get();
    markHandled();
    DataManager::openedPage = name;
    manager->currentVideoName = DataManager::videoNameDic[name];
    manager->nextSceneName = manager->projectFolder + "_Ani";
    engine().trace().emit("content", {{"scene", manager->nextSceneName}, {"partNum", book}, {"video", manager->currentVideoName}});
    manager->GoToLoad(manager->projectFolder + "_Loading");
}

void AR_Listener::showNotDownloaded(int shownNumber) {
    showMessage("다운 받지 않은 책 : " + std::to_string(shownNumber) + "권 \n 책을 먼저 담아 주세요.");
}

void AR_Listener::showNoVideo() { showMessage("Video 가 없습니다."); }

void AR_Listener::showMessage(const std::string& message) {
    // Off a device nothing is shown, and the line the caller logged is the only sign.
    if (!engine::isDevice(engine().platform())) return;
    dialog = engine().dialogs().create(DataManager::APP_NAME, message);
    dialog->addButton("확인", nullptr);
    dialog->show();
}

// The flag is needed because handledFrame_ starts at 0, which would otherwise make frame 0 look
// handled.
bool AR_Listener::handledThisFrame() const { return handledOnce_ && handledFrame_ == engine().time().frameCount(); }

void AR_Listener::markHandled() {
    handledOnce_ = true;
    handledFrame_ = engine().time().frameCount();
}
