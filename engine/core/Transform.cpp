/*
 * Works out world values by walking up the parents on each call. Nothing is cached and the setters
 * store local values, so moving a parent moves its children with no update step.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {
Vec3 divide(Vec3 a, Vec3 b) {
    // An axis scaled to 0 cannot be undone; it gives 0 instead of infinity or NaN.
    auto safe = [](float n, float d) { return d == 0 ? 0.0f : n / d; };
    return {safe(a.x, b.x), safe(a.y, b.y), safe(a.z, b.z)};
}
}  // namespace

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    // Scale, then rotation, then offset: unrotated, with scale 2 and position x = 10, local x = 1
    // becomes 12.
    Vec3 inParent = localPosition_ + localRotation_.rotate(scale(localScale_, local));
    const Transform* p = parent();
    return p ? p->transformPoint(inParent) : inParent;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    const Transform* p = parent();
    Vec3 inParent = p ? p->inverseTransformPoint(world) : world;
    // The same steps undone in reverse order: (12 - 10) / 2 = 1.
    return divide(localRotation_.inverse().rotate(inParent - localPosition_), localScale_);
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    const Transform* p = parent();
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quat world) {
    const Transform* p = parent();
    // World is parent times local, so the parent's inverse has to stand on the left.
    localRotation_ = p ? p->rotation().inverse() * world : world;
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? scale(p->lossyScale(), localScale_) : localScale_;
}

}  // namespace engine
