#pragma once

#include <memory>
#include <vector>

#include "app/ar/AR_Listener.h"
#include "engine/ar/TrackingWorker.h"
#include "engine/ar/pvAugmentedVisionBase.h"
#include "engine/core/Task.h"

// The tracking driver of the camera screen: loads the book's page targets into the
// tracker, has camera frames tracked on a thread of its own, shows and places each found
// page's object, and at the end of that frame reports the page to the listener. Tracking
// while drawing, it hands the latest frame over whenever the last one is done and the
// screen draws on meanwhile; otherwise each frame waits for its own findings. It
// recognises once: after the first finding it stops tracking and the picture stays on the
// frame the page was found in.
class pvAugmentedImage : public engine::pvAugmentedVisionBase {
public:
    engine::Ref<AR_Listener> ar_Listener;
    // Tracking is on: from start-up to the first report.
    bool isDetect = false;

    // The link of each target the tracker holds, by the tracker's number.
    const std::vector<int>& linkOfTarget() const { return linkOfTarget_; }

protected:
    void start() override;
    void update() override;
    void onDisable() override;

private:
    void LoadImages();
    // Shows, places and reports what the tracker found in the frame it was handed.
    void OnTracked(const engine::TrackingWorker::Findings& found);
    void DisableObjects();
    void EnableObject(int indexPivot);
    void UpdateObjectPosition(const pvMarkerInfo& markerData);
    engine::Task DetectAR(int num);
    // The link behind the tracker's target number; a number past the last link for a
    // number it never gave, which is still reported with nothing shown or placed.
    int linkOf(int markerID) const;
    void showRenderers(engine::GameObject& pivot, bool shown);

    std::vector<int> linkOfTarget_;
    std::unique_ptr<engine::TrackingWorker> tracking_;
    bool released_ = false;
};
