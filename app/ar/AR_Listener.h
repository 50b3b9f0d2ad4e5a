#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ar/Tracker_Matching.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/platform/NativeDialog.h"

// Hears the tracking driver's reports of found pages, finds the page's name, checks that
// its book is on the device and opens its content: a video through the loading scene, or
// the book's pack content in the container scene. A found page first has its moment: its
// soft frame stays over the still picture with a short sound, then the move. A page whose
// book is not downloaded, or which has no video, gets a dialog on a phone and a log line
// elsewhere; the camera screen stays as it is. Reports are traced ("page_found"), and so
// are moves ("content").
//
// Back from a page's content with that page still before the camera, the page is not
// opened again: it is held back until it has been out of view for a second, or until
// another page is found.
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

    // How long the frame and sound of a found page last before the move, in seconds.
    static constexpr double kFoundMoment = 0.4;
    static constexpr const char* kFoundClip = "FoundSnd";
    static constexpr const char* kFoundTask = "FoundMoment";
    // How long the page opened last must be out of view before it opens again, in seconds.
    static constexpr double kAwayToOpenAgain = 1.0;

    // Of the targets found in a tracked frame, those the driver reports: all, but the page
    // opened last while it is held back.
    std::vector<int> AdmittedFindings(const std::vector<int>& found);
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
    void playFound();
    engine::Task foundMoment();
    // Whether a move to content started in this frame: the later reports of the frame are
    // dropped then, and only then (after a dialog they are handled in turn).
    bool handledThisFrame() const;
    void markHandled();

    // When the held page was last in view; the watch starts with the first tracked frame.
    double heldSeenAt_ = 0;
    bool watchingHeld_ = false;
    std::vector<std::string> found_;  // the pages of the frame whose moment runs
    std::uint64_t handledFrame_ = 0;
    bool handledOnce_ = false;
};
