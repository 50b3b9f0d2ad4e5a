/*
 * Builds a tree of objects from a model's nodes in two passes: the first creates and places every
 * object reached from the roots, the second adds the renderers, whose skins may refer to objects
 * anywhere in the tree. A table indexed by node number links the passes, and the animation player
 * receives its objects and renderers in that same numbering. The renderers point into the model's
 * own meshes and images and share its ownership.
 */
#include "engine/world/ModelLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/world/AnimationPlayer.h"
#include "engine/world/MeshRenderer.h"

namespace engine::ModelLoader {

namespace {
// Sets the local transform, so the object must already hang under its parent for the node to land
// where the model has it.
void place(GameObject& object, const ModelData::Node& node) {
    Transform& t = object.transform();
    t.setLocalPosition({node.translation.x, node.translation.y, node.translation.z});
    t.setLocalRotation({node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w});
    t.setLocalScale({node.scale.x, node.scale.y, node.scale.z});
}

// The renderers made for a node's mesh.
std::vector<Ref<MeshRenderer>> addMeshes(GameObject& object, const std::shared_ptr<const ModelData>& model, const ModelData::Node& node,
                                         const std::vector<GameObject*>& objects) {
    const ModelData::Mesh& mesh = model->meshes[static_cast<std::size_t>(node.mesh)];
    std::vector<Ref<MeshRenderer>> made;
    for (std::size_t i = 0; i < mesh.primitives.size(); ++i) {
        const ModelData::Primitive& primitive = mesh.primitives[i];
        // The further primitives get children with no transform set here, so they are drawn where
        // the node's object is.
        GameObject& holder = i == 0 ? object : object.engine().createObject(mesh.name, &object);
        auto& renderer = holder.addComponent<MeshRenderer>();
        // Shares the model's data: nothing is copied, and it lives as long as a renderer uses it.
        renderer.mesh = std::shared_ptr<const MeshData>(model, &primitive.mesh);
        renderer.sampling = TextureSampling::modelDefault();
        // The node's own weights win over the mesh's defaults; without morph targets the list
        // stays empty.
        if (!primitive.mesh.targets.empty()) renderer.morphWeights = node.weights.empty() ? mesh.weights : node.weights;
        // A negative index means no material: the renderer then keeps its own default colour,
        // lighting and blending, with the model's default sampling set above.
        if (primitive.material >= 0) {
            const ModelData::Material& material = model->materials[static_cast<std::size_t>(primitive.material)];
            renderer.colour = material.baseColour;
            renderer.blended = material.blended;
            renderer.lit = !material.unlit;
            renderer.sampling = material.sampling;
            renderer.uvTransform = material.uvTransform;
            if (material.image >= 0)
                renderer.picture = std::shared_ptr<const ModelData::Image>(model, &model->images[static_cast<std::size_t>(material.image)]);
        }
        if (node.skin >= 0) {
            const ModelData::Skin& skin = model->skins[static_cast<std::size_t>(node.skin)];
            // Joints are node numbers, looked up in the finished table. Bones and inverse bind
            // matrices stay in the skin's joint order, because MeshRenderer::jointMatrices pairs
            // them by index.
            for (int joint : skin.joints) renderer.bones.emplace_back(objects[static_cast<std::size_t>(joint)]);
            renderer.inverseBindMatrices = skin.inverseBindMatrices;
        }
        made.emplace_back(&renderer);
    }
    return made;
}
}  // namespace

GameObject& instantiate(Engine& engine, const std::shared_ptr<const ModelData>& model, GameObject* parent) {
    // Objects first, parents before children, so that skins can name any of them after.
    std::vector<GameObject*> objects(model->nodes.size(), nullptr);
    // A stack filled backwards, so that the roots come off in their own order: roots 0, 4 are
    // stored as 4, 0 and 0 is popped first.
    std::vector<int> pending(model->roots.rbegin(), model->roots.rend());
    while (!pending.empty()) {
        int index = pending.back();
        pending.pop_back();
        const ModelData::Node& node = model->nodes[static_cast<std::size_t>(index)];
        // A child is pushed only after its parent's object is in the table, so this lookup finds
        // it. Root nodes go under the parent given.
        GameObject* above = node.parent >= 0 ? objects[static_cast<std::size_t>(node.parent)] : parent;
        GameObject& made = engine.createObject(node.name.empty() ? "Node" + std::to_string(index) : node.name, above);
        place(made, node);
        objects[static_cast<std::size_t>(index)] = &made;
        // Also backwards, so siblings are created in the model's order, each with its whole
        // subtree before the next.
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) pending.push_back(*it);
    }
    // One list for each node, left empty for nodes without a mesh, so that the index remains the
    // node's number.
    std::vector<std::vector<Ref<MeshRenderer>>> renderers(model->nodes.size());
    for (std::size_t i = 0; i < model->nodes.size(); ++i)
        if (model->nodes[i].mesh >= 0) renderers[i] = addMeshes(*objects[i], model, model->nodes[i], objects);
    GameObject& top =
        model->roots.empty() ? engine.createObject("Model", parent) : *objects[static_cast<std::size_t>(model->roots.front())];
    // A model that moves gets its player, with every node's object to move.
    if (!model->animations.empty()) {
        auto& player = top.addComponent<AnimationPlayer>();
        player.model = model;
        // Kept in node order, entry for entry with player.meshes.
        for (GameObject* object : objects) player.nodes.emplace_back(object);
        player.meshes = std::move(renderers);
    }
    return top;
}

}  // namespace engine::ModelLoader
