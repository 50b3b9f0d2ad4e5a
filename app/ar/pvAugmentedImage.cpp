#include "app/ar/pvAugmentedImage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/SpriteRenderer.h"

namespace {
constexpr const char* kDetectTask = "DetectAR";

// Half the capture size while it is over 320, a quarter while it is over 640.
int processingSize(int size) { return size > 640 ? size >> 2 : size > 320 ? size >> 1 : size; }
}  // namespace

void pvAugmentedImage::start() {
    baseStart();
    engine::pvVideoPlane* plane = capturePlane();
    int w = plane ? plane->width() : 0, h = plane ? plane->height() : 0;
    float fieldOfView = m_videoParameters.CameraVerticalFOV * 3.1415f / 180;
    if (pvNaturalImageInitialize(w, h, processingSize(w), processingSize(h), fieldOfView) == 1)
        engine().log().info("pvNaturalImageInitialize - success");
    isDetect = true;
    m_image = {w, h, plane ? plane->buffer() : nullptr, 0, 4, 0, 0};
    PrepareCamera();
    LoadImages();
    // The targets are in; from here on only the worker's thread calls the tracker, until
    // the worker is gone.
    int filterStrength = m_visionParameters.FilterStrength;
    tracking_ = std::make_unique<engine::TrackingWorker>([filterStrength](const engine::TrackingWorker::Frame& frame) {
        engine::TrackingWorker::Findings found;
        pvImage image{frame.width, frame.height, const_cast<unsigned char*>(frame.rgba.data()), 0, 4, 0, 0};
        if (pvNaturalImageTrack(&image, filterStrength) != 1) return found;
        for (int i = 0; i < pvNaturalImageGetNumber(); ++i) {
            pvMarkerInfo info{};
            pvNaturalImageGetInfo(i, &info);
            found.push_back(info);
        }
        return found;
    });
}

void pvAugmentedImage::LoadImages() {
    linkOfTarget_.clear();
    auto& links = m_visionParameters.ObjectPivotLinks;
    for (std::size_t i = 0; i < links.size(); ++i) {
        engine::pvObjectPivotLink& link = links[i];
        if (!link.Classifier) continue;
        if (link.ObjectRealWidth <= 0) link.ObjectRealWidth = 1;
        // The tracker copies what it needs during the call; the bytes stay where they are.
        const std::string& bytes = link.Classifier->text;
        auto length = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX));
        if (pvNaturalImageAddTarget(reinterpret_cast<const unsigned char*>(bytes.data()), length, link.ObjectRealWidth) == 1) {
            engine().log().info("pvMarkerlessLoadClassifier - Success");
            // Targets are numbered in the order added: a link skipped or refused takes no
            // number, so the numbers are mapped back to their links.
            linkOfTarget_.push_back(static_cast<int>(i));
        } else {
            engine().log().warning("failed to load " + link.Classifier->name);
        }
    }
}

int pvAugmentedImage::linkOf(int markerID) const {
    if (markerID >= 0 && static_cast<std::size_t>(markerID) < linkOfTarget_.size())
        return linkOfTarget_[static_cast<std::size_t>(markerID)];
    // Past the last link, one number for each target it was never given, so that it names
    // no link's page.
    auto links = static_cast<int>(m_visionParameters.ObjectPivotLinks.size());
    auto targets = static_cast<int>(linkOfTarget_.size());
    return links + std::max(0, markerID - targets);
}

void pvAugmentedImage::update() {
    baseUpdate();
    if (!UpdateCamera()) return;
    // After a finding the picture stays as it was drawn.
    if (!isDetect) return;
    if (tracking_) {
        if (m_visionParameters.TrackWhileDrawing) {
            if (auto found = tracking_->take()) OnTracked(*found);
            if (isDetect && !tracking_->busy()) tracking_->hand(m_image.m_imageData, m_image.m_width, m_image.m_height);
        } else if (tracking_->hand(m_image.m_imageData, m_image.m_width, m_image.m_height)) {
            tracking_->wait();
            if (auto found = tracking_->take()) OnTracked(*found);
        }
    }
    if (engine::pvVideoPlane* plane = capturePlane()) plane->ApplyTexture();
    else engine().log().warning("m_capturePlane NULL");
}

void pvAugmentedImage::OnTracked(const engine::TrackingWorker::Findings& found) {
    DisableObjects();
    std::vector<pvMarkerInfo> findings;
    std::vector<int> links;
    for (pvMarkerInfo info : found) {
        int link = linkOf(info.markerID);
        if (link >= static_cast<int>(m_visionParameters.ObjectPivotLinks.size()))
            engine().log().warning("the tracker found target " + std::to_string(info.markerID) +
                                   ", which it was never given; reported with nothing shown");
        info.markerID = link;
        findings.push_back(info);
        links.push_back(link);
    }
    // The listener holds back a page that must not open again yet: tracking goes on.
    AR_Listener* listener = ar_Listener.get();
    std::vector<int> admitted = listener ? listener->AdmittedFindings(links) : links;
    for (const pvMarkerInfo& info : findings) {
        if (std::find(admitted.begin(), admitted.end(), info.markerID) == admitted.end()) continue;
        EnableObject(info.markerID);
        UpdateObjectPosition(info);
        engine().log().info("markerIndex : " + std::to_string(info.markerID));
        isDetect = false;
        startTask(kDetectTask, DetectAR(info.markerID));
    }
    // The picture stays on the frame the page was found in, which a camera may have
    // followed with others while it was tracked.
    const engine::TrackingWorker::Frame& tracked = tracking_->frame();
    if (!isDetect && m_image.m_imageData && tracked.width == m_image.m_width && tracked.height == m_image.m_height)
        std::copy(tracked.rgba.begin(), tracked.rgba.end(), m_image.m_imageData);
}

void pvAugmentedImage::showRenderers(engine::GameObject& object, bool shown) {
    for (auto* renderer : object.getComponents<engine::MeshRenderer>()) renderer->setEnabled(shown);
    for (auto* renderer : object.getComponents<engine::SpriteRenderer>()) renderer->setEnabled(shown);
    for (engine::GameObject* child : object.children()) showRenderers(*child, shown);
}

void pvAugmentedImage::DisableObjects() {
    for (auto& link : m_visionParameters.ObjectPivotLinks)
        if (engine::GameObject* pivot = link.ScenePivot.get()) showRenderers(*pivot, false);
}

void pvAugmentedImage::EnableObject(int indexPivot) {
    auto& links = m_visionParameters.ObjectPivotLinks;
    if (indexPivot < 0 || static_cast<std::size_t>(indexPivot) >= links.size()) return;
    engine::GameObject* pivot = links[static_cast<std::size_t>(indexPivot)].ScenePivot.get();
    if (!pivot) return;
    pivot->setActive(true);
    showRenderers(*pivot, true);
}

void pvAugmentedImage::UpdateObjectPosition(const pvMarkerInfo& markerData) {
    engine::Quat turn = engine::Quat::angleAxis(screenRotation(engine().screen().orientation()), {0, 0, 1});
    auto& links = m_visionParameters.ObjectPivotLinks;
    int index = markerData.markerID;
    if (index < 0 || static_cast<std::size_t>(index) >= links.size()) return;
    engine::GameObject* pivot = links[static_cast<std::size_t>(index)].ScenePivot.get();
    if (!pivot) return;
    float s = m_videoParameters.VideoPlaneScale;
    bool mirror = m_videoParameters.MirrorVideo;
    engine::Vec3 p{markerData.position[0] * s, -markerData.position[1] * s, markerData.position[2]};
    if (mirror) p.x = -p.x;
    engine::Quat q = engine::Quat::fromEuler({markerData.euler[0], markerData.euler[1], markerData.euler[2]});
    if (mirror) {
        q.y = -q.y;
        q.z = -q.z;
    }
    pivot->transform().setLocalPosition(turn.rotate(p));
    pivot->transform().setLocalRotation(turn * q);
    pivot->transform().setLocalScale({s, s, s});
}

engine::Task pvAugmentedImage::DetectAR(int num) {
    co_await engine::endOfFrame();
    engine().log().info("DetectAR : " + std::to_string(num));
    if (AR_Listener* listener = ar_Listener.get()) listener->OnSymbolFound(num);
}

void pvAugmentedImage::onDisable() {
    if (released_) return;
    released_ = true;
    isDetect = false;
    stopTask(kDetectTask);
    baseDisable();
    // The worker finishes the frame it is tracking before the tracker goes.
    tracking_.reset();
    pvNaturalImageRelease();
}
