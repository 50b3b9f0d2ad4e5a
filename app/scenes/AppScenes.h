#pragma once

#include "engine/core/Forward.h"
#include "engine/storage/Forward.h"

// The scene layouts of the app, each made as a scene editor would make it.
void buildPermissionScene(engine::Scene& scene);
void buildStartScene(engine::Scene& scene);
void buildShelfScene(engine::Scene& scene);
void buildLoadingScene(engine::Scene& scene);
void buildArScene(engine::Scene& scene);
void buildAniStandInScene(engine::Scene& scene);
void buildContanerStandInScene(engine::Scene& scene);

// The ten books' tracking set-ups ("AR/AR_Object_01" ...) and the one of every downloaded
// book, as built-in objects.
void registerTrackingSetups(engine::Resources& resources);

// Registers every scene under its name and build position; the permission scene is first.
void registerAppScenes(engine::SceneManager& scenes);
