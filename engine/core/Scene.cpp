/*
 * Passes object creation on to the engine and lists the root objects.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Scene::~Scene() = default;

GameObject& Scene::createObject(std::string name, GameObject* parent) { return engine_.createObjectIn(*this, std::move(name), parent); }

// The list is a copy of plain pointers; the scene keeps ownership of the objects.
std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> list;
    for (const auto& root : roots_) list.push_back(root.get());
    return list;
}

}  // namespace engine
