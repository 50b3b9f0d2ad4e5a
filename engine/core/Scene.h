#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Forward.h"

namespace engine {

// A loaded scene: its name, its build position and the root objects it owns.
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex) : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const { return engine_; }

    // A new active object at the end of the parent's children, or a new root of this scene.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    std::vector<GameObject*> rootObjects() const;

private:
    friend class Engine;
    friend class GameObject;

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
