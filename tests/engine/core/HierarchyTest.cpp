/*
 * Checks the object tree: lookups by name, path, tag and component type, activity passed down from
 * parents, sibling order, moving to another parent, and world transforms. Several tests build the
 * same small tree and keep pointers into it, which stay good because nothing is destroyed while
 * they are used. Lookups from an object also find its inactive children, while searches through
 * the engine skip inactive objects.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineRig.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::Scene;
using engine::Vec3;
using testing_support::EngineRig;

namespace {
class Marker : public Component {};
class Other : public Component {};

// A manager with its two popups, as the start scene lays them out.
struct Layout {
    GameObject* manager = nullptr;
    GameObject* back = nullptr;
    GameObject* no = nullptr;
    GameObject* cover = nullptr;
};

Layout build(Scene& s) {
    Layout l;
    l.manager = &s.createObject("DataManager");
    l.back = &s.createObject("BackCanvas", l.manager);
    l.no = &s.createObject("No", l.back);
    s.createObject("Yes", l.back);
    l.cover = &s.createObject("DupgeCanvas", l.manager);
    l.cover->setTag("Cover");
    l.cover->addComponent<Marker>();
    // The one inactive object of the layout. It carries a tag and a component, so each kind of
    // engine search can be tried on it before and after it is switched on.
    l.cover->setActive(false);
    return l;
}
}  // namespace

TEST(Hierarchy, FindChildFindsByNameAndPathIncludingInactiveOnes) {
    EngineRig rig;
    // Lives outside the callback, which fills it during loadScene, so the pointers can be used
    // afterwards.
    Layout l;
    rig.loadScene("S", [&](Scene& s) { l = build(s); });
    EXPECT_EQ(l.manager->findChild("DupgeCanvas"), l.cover);
    EXPECT_EQ(l.manager->findChild("BackCanvas/No"), l.no);
    // A bare name is matched against direct children only, and "No" is a grandchild of the
    // manager.
    EXPECT_EQ(l.manager->findChild("No"), nullptr);
    // The first step of the path matches and the second does not, which gives null and not the
    // part that was found.
    EXPECT_EQ(l.manager->findChild("BackCanvas/Maybe"), nullptr);
    EXPECT_EQ(l.no->path(), "DataManager/BackCanvas/No");
}

TEST(Hierarchy, EngineFindSeesActiveObjectsOnly) {
    EngineRig rig;
    Layout l;
    rig.loadScene("S", [&](Scene& s) { l = build(s); });
    EXPECT_EQ(rig.engine().find("BackCanvas/No"), l.no);
    EXPECT_EQ(rig.engine().find("/DataManager/BackCanvas"), l.back);
    // A leading slash ties the path to a root, and "BackCanvas" lies below the manager. Without
    // the slash the path may begin deeper down, as "BackCanvas/No" does above.
    EXPECT_EQ(rig.engine().find("/BackCanvas"), nullptr);
    EXPECT_EQ(rig.engine().find("DupgeCanvas"), nullptr);
    EXPECT_EQ(rig.engine().findWithTag("Cover"), nullptr);
    EXPECT_EQ(rig.engine().findComponent<Marker>(), nullptr);

    l.cover->setActive(true);
    EXPECT_EQ(rig.engine().findWithTag("Cover"), l.cover);
    EXPECT_EQ(rig.engine().findComponent<Marker>(), l.cover->getComponent<Marker>());
    EXPECT_EQ(rig.engine().findAllWithTag("Cover").size(), 1u);
}

TEST(Hierarchy, ActiveInHierarchyFollowsEveryParent) {
    EngineRig rig;
    Layout l;
    rig.loadScene("S", [&](Scene& s) { l = build(s); });
    l.manager->setActive(false);
    // An object's own switch is left alone when a parent goes off, which is why turning the
    // manager back on is enough to bring "No" back.
    EXPECT_TRUE(l.no->activeSelf());
    EXPECT_FALSE(l.no->activeInHierarchy());
    l.manager->setActive(true);
    EXPECT_TRUE(l.no->activeInHierarchy());

    l.no->setParent(l.cover);  // under an inactive parent
    EXPECT_FALSE(l.no->activeInHierarchy());
    EXPECT_EQ(l.no->parent(), l.cover);
    // The move takes the object away from its former parent as well.
    EXPECT_EQ(l.back->findChild("No"), nullptr);
}

TEST(Hierarchy, MovingToLastSiblingChangesTheOrder) {
    EngineRig rig;
    GameObject* first = nullptr;
    rig.loadScene("S", [&](Scene& s) {
        first = &s.createObject("First");
        s.createObject("Second");
        s.createObject("Third");
    });
    EXPECT_EQ(first->siblingIndex(), 0u);
    first->setAsLastSibling();
    auto roots = rig.engine().scenes().activeScene().rootObjects();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->name(), "Second");
    EXPECT_EQ(roots[2], first);
    // The roots are now Second, Third, First. Moving index 1 to the front gives Third, Second,
    // First, which is read by asking the scene again.
    roots[1]->setSiblingIndex(0);
    EXPECT_EQ(rig.engine().scenes().activeScene().rootObjects()[0]->name(), "Third");
}

TEST(Hierarchy, CannotBecomeItsOwnDescendant) {
    EngineRig rig;
    Layout l;
    rig.loadScene("S", [&](Scene& s) { l = build(s); });
    // "No" lies two levels below the manager, so this move would close a loop. It is refused with
    // a log line, and the manager stays a root.
    l.manager->setParent(l.no);
    EXPECT_EQ(l.manager->parent(), nullptr);
    EXPECT_TRUE(rig.engine().log().contains("own descendant"));
}

TEST(Hierarchy, ComponentsByType) {
    EngineRig rig;
    Layout l;
    rig.loadScene("S", [&](Scene& s) {
        l = build(s);
        l.no->addComponent<Marker>();
        l.no->addComponent<Other>();
    });
    EXPECT_NE(l.no->getComponent<Other>(), nullptr);
    EXPECT_EQ(l.back->getComponent<Marker>(), nullptr);
    EXPECT_EQ(l.manager->getComponentInChildren<Marker>(), l.no->getComponent<Marker>());
    // Asking for the base class matches every component. The manager has none, so its transform is
    // not counted as one.
    EXPECT_EQ(l.manager->getComponents<Component>().size(), 0u);
    EXPECT_EQ(l.no->getComponents<Component>().size(), 2u);
}

TEST(Hierarchy, WorldPositionGoesThroughTheParents) {
    EngineRig rig;
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    rig.loadScene("S", [&](Scene& s) {
        parent = &s.createObject("Parent");
        child = &s.createObject("Child", parent);
    });
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalScale({2, 2, 2});
    parent->transform().setLocalEulerAngles({0, 0, 90});
    child->transform().setLocalPosition({1, 0, 0});
    // The child's (1,0,0) is doubled to (2,0,0), turned 90 degrees about z to (0,2,0) and moved by
    // (10,0,0) to (10,2,0).
    EXPECT_TRUE(engine::nearlyEqual(child->transform().position(), Vec3{10, 2, 0}));

    child->transform().setPosition({0, 0, 0});
    EXPECT_TRUE(engine::nearlyEqual(child->transform().position(), Vec3{0, 0, 0}));
    // The same steps backwards: the origin less the parent's position is (-10,0,0), turned back it
    // is (0,10,0), and halved (0,5,0).
    EXPECT_TRUE(engine::nearlyEqual(child->transform().localPosition(), Vec3{0, 5, 0}));
    // The child's own scale is 1, so the 2 comes from the parent.
    EXPECT_TRUE(engine::nearlyEqual(child->transform().lossyScale(), Vec3{2, 2, 2}));
}
