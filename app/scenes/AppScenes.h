#pragma once

#include "engine/core/Forward.h"
#include "engine/storage/Forward.h"

// The scene layouts of the app, each made as a scene editor would make it.
void buildPermissionScene(engine::Scene& scene);
void buildStartScene(engine::Scene& scene);
void buildShelfScene(engine::Scene& scene);
void buildLoadingScene(engine::Scene& scene);
void buildArScene(engine::Scene& scene);
// The content scene of a page's video, on the video-texture player or on the engine's player.
void buildVideoScene(engine::Scene& scene);
void buildEngineVideoScene(engine::Scene& scene);
void buildContanerScene(engine::Scene& scene);

// The ten books' tracking set-ups ("AR/AR_Object_01" ...) and the one of every downloaded
// book, as built-in objects.
void registerTrackingSetups(engine::Resources& resources);

// Which of the two video screens the video content scene has.
enum class VideoScreenKind { Texture, Engine };

// Registers every scene under its name and build position; the permission scene is first.
void registerAppScenes(engine::SceneManager& scenes, VideoScreenKind video = VideoScreenKind::Texture);
