#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ar/Tracker_Matching.h"
#include "engine/core/Component.h"
#include "engine/platform/NativeDialog.h"

// Hears the tracking driver's reports of found pages, finds the page's name, checks that
// its book is on the device and opens its content: a video through the loading scene, or
// the book's pack content in the container scene. A page whose book is not downloaded, or
// which has no video, gets a dialog on a phone and a log line elsewhere; the camera screen
// stays as it is. Reports are traced ("page_found"), and so are moves ("content").
class AR_Listener : public engine::Component {
public:
    engine::Ref<Tracker_Matching> trackerMatching;
    std::vector<std::string> str = std::vector<std::string>(3);
    std::shared_ptr<engine::NativeDialog> dialog;
    int sampleBookNum = 1;
    std::vector<std::string> noVideo;
    // The set-up of every downloaded book names its targets' pages here, by target number;
    // empty for a book's own set-up, whose book comes from the current tracker.
    std::vector<std::string> combinedNames;

    void OnSymbolFound(int id);
    void OnSymbolLost(int id);
    // The decision for a page name: its book, its download, its kind and its content.
    void HandleTrackerName(const std::string& name);

private:
    std::string nameOf(int id) const;
    void openSample(const std::string& name);
    void showNotDownloaded(int shownNumber);
    void showNoVideo();
    void showMessage(const std::string& message);
    void openVideo(int book, const std::string& name);
    // Whether a move to content started in this frame: the later reports of the frame are
    // dropped then, and only then (after a dialog they are handled in turn).
    bool handledThisFrame() const;
    void markHandled();

    std::uint64_t handledFrame_ = 0;
    bool handledOnce_ = false;
};
