// The screen-ratio adapters on the real engine, on screens of several shapes.
#include <gtest/gtest.h>

#include "app/ui/AspectLockRectTransform.h"
#include "app/ui/AutoScaleRect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "app/ui/CameraControllAspect.h"
#include "app/ui/CenterPosition.h"
#include "app/ui/CenterPosition_Collider.h"
#include "app/ui/CenterPosition_Particle.h"
#include "app/ui/CenterPosition_Scale.h"
#include "app/ui/CenterPosition_Sprite.h"
#include "app/ui/ColliderSetSize.h"
#include "app/ui/PermissionScale.h"
#include "app/ui/ScrollContentsHeight_Controll.h"
#include "app/ui/ScrollContentsWidth_Controll.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/ui/UiLayout.h"
#include "tests/support/EngineRig.h"

namespace {

// A screen of a size, an orthographic main camera of half-height 4, and a scene the test
// fills; the adapters start with the scene.
class Adapters : public ::testing::Test {
protected:
    // Sets the screen's size before the scene loads, so that adapters which measure it on starting
    // see the right shape, then runs one frame to start them. A test may call it repeatedly. Each
    // call points camera_ at the new scene's camera, and the test has to take its own object
    // pointers afresh in build.
    void open(int width, int height, const std::function<void(engine::Scene&)>& build) {
        rig_.screen().fitTo(width, height);
        rig_.loadScene("Screen", [&](engine::Scene& scene) {
            auto& cameraObject = scene.createObject("Main Camera");
            cameraObject.setTag("MainCamera");
            cameraObject.transform().setLocalPosition({0, 0, 10});
            camera_ = &cameraObject.addComponent<engine::Camera>();
            camera_->projection = engine::Camera3D::Projection::Orthographic;
            // A half-height of 4 shows 8 units from top to bottom. The visible half-width is 4
            // times the aspect, about 7.11 on a 16:9 screen.
            camera_->orthographicSize = 4;
            // Runs after the camera exists, so build may use camera_ and add components to it.
            build(scene);
        });
        rig_.frames(1);
    }
    testing_support::EngineRig rig_;
    engine::Camera* camera_ = nullptr;
};

// Beyond 2:1 the scale is 16:9 divided by the screen's long side over its short one: 2340 / 1080
// is 2.1667, and 1.7778 / 2.1667 is 0.8205. At exactly 2:1 it is still 1, though the same division
// would give 0.889, so the limit itself counts as not beyond.
TEST_F(Adapters, PermissionScaleShrinksTheWholeScreenOnlyBeyondTwoToOneAndKeepsAtIt) {
    struct Case {
        int w, h;
        float scale;
    } cases[] = {{1920, 1080, 1.0f}, {2160, 1080, 1.0f}, {2340, 1080, 0.8205f}, {1080, 2340, 0.8205f}};
    for (const auto& c : cases) {
        engine::GameObject* parent = nullptr;
        open(c.w, c.h, [&](engine::Scene& scene) {
            parent = &scene.createObject("Parent");
            // The component sits on a child and scales its parent, which is why the parent is the
            // object measured.
            scene.createObject("Scaler", parent).addComponent<PermissionScale>();
        });
        rig_.frames(1);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(parent->transform().localScale().x, c.scale, 1e-4);
        // Undoing the scale by hand shows that the adapter applies it again on the next frame and
        // not just once at the start.
        parent->transform().setLocalScale({1, 1, 1});
        rig_.frames(1);
        EXPECT_NEAR(parent->transform().localScale().y, c.scale, 1e-4) << "every frame";
    }
}

// The scale compares long side over short side with 16:9 and divides the smaller by the larger, so
// it does not exceed 1. 2340 x 1080 gives 1.7778 / 2.1667 = 0.8205, and the squarer 1440 x 1080
// gives 1.3333 / 1.7778 = 0.75.
TEST_F(Adapters, CenterPositionScaleIsOneOnSixteenByNineAndLessOnLongerScreensWhicheverWayTurned) {
    struct Case {
        int w, h;
        float scale;
        bool scalesUp;
    } cases[] = {{1920, 1080, 1.0f, true},
                 {1080, 1920, 1.0f, false},
                 {2340, 1080, 0.8205f, true},
                 {1080, 2340, 0.8205f, false},
                 {1440, 1080, 0.75f, true}};
    for (const auto& c : cases) {
        engine::GameObject* parent = nullptr;
        engine::GameObject* up = nullptr;
        CenterPosition_Scale* scaler = nullptr;
        open(c.w, c.h, [&](engine::Scene& scene) {
            parent = &scene.createObject("Parent");
            up = &scene.createObject("Up");
            scaler = &scene.createObject("Scaler", parent).addComponent<CenterPosition_Scale>();
            scaler->objScaleUp = up;
        });
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // A frame has already run inside open, so a scale applied on starting would show here.
        EXPECT_FLOAT_EQ(parent->transform().localScale().x, 1) << "only when asked";
        scaler->SetObjectScaleByScreenRatio();
        EXPECT_NEAR(parent->transform().localScale().x, c.scale, 1e-4);
        // The second object follows the scale on the landscape screens and keeps 1 on the portrait
        // ones. The 1080 x 2340 case tells the two apart, since at 16:9 both answers are 1.
        EXPECT_NEAR(up->transform().localScale().x, c.scalesUp ? c.scale : 1.0f, 1e-4);
    }
}

// The viewport is given in fractions of the screen. On 1440 x 1080 the picture takes 1.3333 /
// 1.7778 = 0.75 of the height, and the remaining 0.25 is split into 0.125 below and above. On 2160
// x 1080 it takes 1.7778 / 2 = 0.8889 of the width, with 0.0556 at either side.
TEST_F(Adapters, TheCameraIsLetterboxedOrPillarboxedToSixteenByNine) {
    struct Case {
        int w, h;
        engine::Rect viewport;
    } cases[] = {{1440, 1080, {0, 0.125f, 1, 0.75f}}, {2160, 1080, {0.0556f, 0, 0.8889f, 1}}, {1920, 1080, {0, 0, 1, 1}}};
    for (const auto& c : cases) {
        open(c.w, c.h, [&](engine::Scene&) { camera_->gameObject().addComponent<CameraControllAspect>(); });
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(camera_->viewport.x, c.viewport.x, 1e-4);
        EXPECT_NEAR(camera_->viewport.y, c.viewport.y, 1e-4);
        EXPECT_NEAR(camera_->viewport.width, c.viewport.width, 1e-4);
        EXPECT_NEAR(camera_->viewport.height, c.viewport.height, 1e-4);
    }
}

TEST_F(Adapters, CentrePositionsFollowTheVisibleWidthFromTheDesignView) {
    engine::GameObject *plain = nullptr, *sprite = nullptr, *particle = nullptr, *collider = nullptr;
    // Sets the position before the caller adds the adapter, so the adapter starts from the design
    // position.
    auto place = [](engine::Scene& scene, const char* name, engine::Vec3 at) -> engine::GameObject& {
        auto& o = scene.createObject(name);
        o.transform().setLocalPosition(at);
        return o;
    };
    open(1920, 1080, [&](engine::Scene& scene) {
        plain = &place(scene, "Plain", {2, -1, 0.5f});
        plain->addComponent<CenterPosition>();
        sprite = &place(scene, "Sprite", {2, -1, 0});
        sprite->addComponent<CenterPosition_Sprite>();
        particle = &place(scene, "Particle", {2, -1, 0});
        particle->addComponent<CenterPosition_Particle>();
        // The upper left corner of the design view, whose half-width is 7.11 and half-height 4.
        collider = &place(scene, "Collider", {-7.11f, 4, 0});
        collider->addComponent<CenterPosition_Collider>();
    });
    // The visible half-width over the design's: 7.1111 / 7.11. The rounded 7.11 is why even a 16:9
    // screen gives slightly more than 1.
    const float s = (4.0f * 1920 / 1080) / 7.11f;
    EXPECT_NEAR(s, 1.00016f, 1e-5);
    EXPECT_NEAR(plain->transform().position().x, 2 * s, 1e-4) << "with a half-height of 4, p times s";
    EXPECT_NEAR(plain->transform().position().y, -1 * s, 1e-4);
    // The depth is not multiplied by s. The comparison is tight enough to notice, as 0.5 times s
    // would be about 0.50008.
    EXPECT_FLOAT_EQ(plain->transform().position().z, 0.5f);
    EXPECT_NEAR(plain->transform().localScale().x, s, 1e-5);
    // Sprites and particles get a larger scale than the plain object's s, and both get the same
    // one.
    EXPECT_NEAR(sprite->transform().localScale().x, 1.1117f, 1e-4);
    EXPECT_NEAR(particle->transform().localScale().x, 1.1117f, 1e-4);
    EXPECT_FLOAT_EQ(particle->transform().position().x, 2) << "a particle stays where it is";
    EXPECT_NEAR(collider->transform().position().x, -4.0f * 1920 / 1080, 1e-4) << "the design's corner to the visible one";

    // On a wider screen the same point moves out and grows.
    open(2340, 1080, [&](engine::Scene& scene) {
        plain = &place(scene, "Plain", {2, -1, 0});
        plain->addComponent<CenterPosition>();
    });
    // 4 x 2.1667 = 8.6667, and over 7.11 that is about 1.219, so the point at x = 2 moves to about
    // 2.44.
    const float wide = (4.0f * 2340 / 1080) / 7.11f;
    EXPECT_NEAR(plain->transform().position().x, 2 * wide, 1e-4);
    EXPECT_GT(plain->transform().localScale().x, 1.2f);
}

// One scene holds a subject for each source of a size: the camera for the view, its own rectangle
// for the collider, and a child for the column and the row.
TEST_F(Adapters, RectanglesAndCollidersTakeTheirSizesFromTheCameraTheirRectangleOrTheirChild) {
    engine::GameObject *view = nullptr, *area = nullptr, *column = nullptr, *row = nullptr;
    open(1920, 1080, [&](engine::Scene& scene) {
        view = &scene.createObject("View");
        view->addComponent<AutoScaleRect>();
        area = &scene.createObject("Area");
        area->transform().setSize({300, 120});
        // Starting from an offset other than zero makes the later check for 0 show that the
        // adapter recentred the box.
        area->addComponent<engine::BoxCollider2D>().offset = {5, 5};
        area->addComponent<ColliderSetSize>();
        column = &scene.createObject("Column");
        column->transform().setSize({400, 50});
        column->addComponent<ScrollContentsHeight_Controll>();
        // Created ahead of the shown child so that it comes first in order. An adapter that took
        // the first child without checking whether it is active would read 999.
        auto& hidden = scene.createObject("Hidden", column);
        hidden.transform().setSize({10, 999});
        hidden.setActive(false);
        scene.createObject("Shown", column).transform().setSize({10, 640});
        row = &scene.createObject("Row");
        row->transform().setSize({50, 400});
        row->addComponent<ScrollContentsWidth_Controll>();
        auto& only = scene.createObject("Only", row);
        only.transform().setSize({999, 10});
        only.setActive(false);
    });
    rig_.frames(1);
    // 100 rectangle units go to one world unit: the camera shows 8 units of height, hence 800, and
    // 8 x 1.7778 of width, hence about 1422.
    EXPECT_NEAR(view->transform().size().x, 2 * 4 * (1920.0f / 1080) * 100, 0.1);
    EXPECT_NEAR(view->transform().size().y, 800, 1e-3);
    auto* box = area->getComponent<engine::BoxCollider2D>();
    EXPECT_FLOAT_EQ(box->size.x, 300);
    EXPECT_FLOAT_EQ(box->offset.x, 0);
    EXPECT_FLOAT_EQ(column->transform().size().y, 640) << "its first active child's height";
    EXPECT_FLOAT_EQ(column->transform().size().x, 400);
    EXPECT_FLOAT_EQ(row->transform().size().x, 50) << "no active child: it stays";
}

TEST_F(Adapters, CollidersAndScrollContentsTakeRectanglesWhateverTheirAnchors) {
    // With equal anchors size is the rectangle's own size. With anchors apart it is added to the
    // span between them, so a stretched {-20, -20} in a 400 x 300 frame gives 380 x 280.
    struct Anchoring {
        engine::Vec2 min, max, size;
    };
    const Anchoring fixed{{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}};
    const Anchoring stretched{{0, 0}, {1, 1}, {-20, -20}};
    const Anchoring fixedChild{{0.5f, 0.5f}, {0.5f, 0.5f}, {900, 640}};
    // Children that stretch across their content, never along the side it takes from them.
    const Anchoring wideChild{{0, 1}, {1, 1}, {-40, 640}};
    // A child stretched along the side its content takes from it would make the two sizes depend
    // on each other. Here the width of 900 is fixed, and only the height follows the parent.
    const Anchoring tallChild{{0.5f, 0}, {0.5f, 1}, {900, -40}};
    struct Case {
        const char* what;
        Anchoring own, columnChild, rowChild;
        engine::Vec2 ownRect;  // in a 400 x 300 frame
    };
    const Case cases[] = {
        {"all fixed", fixed, fixedChild, fixedChild, {200, 100}},
        {"stretched, fixed children", stretched, fixedChild, fixedChild, {380, 280}},
        {"stretched, stretched children", stretched, wideChild, tallChild, {380, 280}},
    };
    for (const auto& c : cases) {
        engine::GameObject *area = nullptr, *column = nullptr, *row = nullptr;
        engine::GameObject *columnChild = nullptr, *rowChild = nullptr;
        open(1280, 720, [&](engine::Scene& scene) {
            auto& canvas = scene.createObject("Canvas");
            canvas.addComponent<engine::Canvas>();
            auto place = [&](const std::string& name, engine::GameObject& parent, const Anchoring& a) -> engine::GameObject& {
                auto& made = scene.createObject(name, &parent);
                made.transform().setAnchors(a.min, a.max);
                made.transform().setSize(a.size);
                return made;
            };
            // Gives each subject a 400 x 300 frame of its own, so the expected sizes rest on that
            // frame and not on the canvas or the screen.
            auto framed = [&](const std::string& name) -> engine::GameObject& {
                auto& frame = scene.createObject("Frame" + name, &canvas);
                frame.transform().setSize({400, 300});
                return place(name, frame, c.own);
            };
            area = &framed("Area");
            area->addComponent<engine::BoxCollider2D>();
            area->addComponent<ColliderSetSize>();
            column = &framed("Column");
            column->addComponent<ScrollContentsHeight_Controll>();
            columnChild = &place("Child", *column, c.columnChild);
            row = &framed("Row");
            row->addComponent<ScrollContentsWidth_Controll>();
            rowChild = &place("Child", *row, c.rowChild);
        });
        rig_.frames(2);
        auto rect = [&](engine::GameObject* o) {
            // Asks the layout for the resolved rectangle, because transform().size() of a
            // stretched element holds only the difference from its anchors, such as -20.
            auto r = engine::UiLayout::localRect(*o, rig_.engine().screen());
            // An element without a rectangle yields -1, a size none of the fixed expectations
            // below accept, instead of reading an empty result.
            return r ? engine::Vec2{r->width, r->height} : engine::Vec2{-1, -1};
        };
        auto* box = area->getComponent<engine::BoxCollider2D>();
        EXPECT_NEAR(box->size.x, c.ownRect.x, 1e-3) << c.what;
        // In the stretched cases the box must be 280 high, so ColliderSetSize cannot simply copy
        // the stored -20.
        EXPECT_NEAR(box->size.y, c.ownRect.y, 1e-3) << c.what;
        EXPECT_NEAR(rect(column).y, rect(columnChild).y, 1e-3) << c.what << ": the content is as high as its child";
        // The check above compares two results that could both be -1, so this one pins the height
        // to a real number. A stretched column in a 300 high frame needs a stored height of 340 to
        // reach 640.
        EXPECT_NEAR(rect(column).y, 640, 1e-3) << c.what;
        EXPECT_NEAR(rect(column).x, c.ownRect.x, 1e-3) << c.what << ": and keeps its width";
        EXPECT_NEAR(rect(row).x, 900, 1e-3) << c.what << ": the content is as wide as its child";
        // The row's child may be stretched in height, and that must not feed back into the row,
        // which takes only the width.
        EXPECT_NEAR(rect(row).y, c.ownRect.y, 1e-3) << c.what << ": and keeps its height";
    }
}

// The parent is 2:1 and the picture 16:9, so the height is what limits the fit: 500 high and 500 x
// 16 / 9 = 888.9 wide.
TEST_F(Adapters, ALockedPictureKeepsItsDesignSizeFittedInItsParentAndTakesItsParentsHeightWhenAsked) {
    engine::GameObject* picture = nullptr;
    AspectLockRectTransform* lock = nullptr;
    open(1920, 1080, [&](engine::Scene& scene) {
        auto& canvas = scene.createObject("Canvas");
        canvas.addComponent<engine::Canvas>().scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
        auto& frame = scene.createObject("Frame", &canvas);
        frame.transform().setSize({1000, 500});
        picture = &scene.createObject("Picture", &frame);
        picture->addComponent<engine::Image>();
        auto& fitter = picture->addComponent<engine::RatioFitter>();
        fitter.aspectMode = engine::RatioFitter::AspectMode::FitInParent;
        fitter.aspectRatio = 16.0f / 9.0f;
        // Starts switched off so that finding it on after a frame proves the lock enabled it.
        fitter.setEnabled(false);
        lock = &scene.createObject("Lock", &canvas).addComponent<AspectLockRectTransform>();
        lock->aspectLockedImage = picture->getComponent<engine::Image>();
    });
    rig_.frames(1);
    // The test assigned only aspectLockedImage, so the lock has to have found the fitter by
    // itself.
    EXPECT_TRUE(lock->aspectRatioFitter->enabled()) << "switched on every frame";
    EXPECT_NEAR(picture->transform().size().x, 500 * 16.0f / 9.0f, 0.01) << "1280 x 720, fitted into 1000 x 500";
    EXPECT_NEAR(picture->transform().size().y, 500, 0.01);
    lock->UpdateRect();
    EXPECT_NEAR(picture->transform().size().y, 500, 0.01) << "the parent's height";
    EXPECT_NEAR(picture->transform().size().x, 500 * 16.0f / 9.0f, 0.01) << "at the picture's own aspect";
    // With no height there is no aspect to work out, as it would mean dividing 100 by 0. No frame
    // runs before the check, so the fitter gets no turn to resize the picture in between.
    picture->transform().setSize({100, 0});
    lock->UpdateRect();
    EXPECT_FLOAT_EQ(picture->transform().size().x, 100) << "a picture of no height is left as it is";
}

}  // namespace

#include "app/scenes/AppScenes.h"
#include "engine/core/Engine.h"
#include "engine/storage/Resources.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"

namespace {

// Every drawn element of a screen lies within the screen, on a 4:3, a 16:9, a 2:1 and a
// 19.5:9 screen, upright and turned.
TEST(WholeScreens, TheCameraVideoContentAndPermissionScreensShowEveryElementOnEveryShape) {
    // Four portrait shapes come first and two landscape ones last. Each is paired with each of the
    // four layouts, which makes 24 scenes.
    struct Screen {
        int w, h;
    } shapes[] = {{768, 1024}, {720, 1280}, {720, 1440}, {1080, 2340}, {1024, 768}, {2340, 1080}};
    struct Layout {
        const char* name;
        void (*build)(engine::Scene&);
    } layouts[] = {
        {"qel_AR", buildArScene}, {"qel_Ani", buildVideoScene}, {"qel_Contaner", buildContanerScene}, {"Permission", buildPermissionScene}};
    for (const auto& shape : shapes)
        for (const auto& layout : layouts) {
            // A new engine for each pairing keeps objects and screen size from carrying over into
            // the next.
            testing_support::EngineRig rig;
            rig.engine().resources().loadClips(std::string(NURA_ASSETS_DIR) + "/clips");
            // Clips and screen size are in place before the scene is loaded, so its builder and
            // its components start with both.
            rig.screen().fitTo(shape.w, shape.h);
            rig.loadScene(layout.name, layout.build);
            // The permission screen's popup for the screen's shape, as its controller shows it.
            if (auto* popup = rig.engine().find(shape.w < shape.h ? "PortraitPopup" : "LandscapePopup")) popup->setActive(true);
            rig.frames(2);
            int checked = 0;
            for (engine::GameObject* element : engine::UiLayout::drawOrder(rig.engine())) {
                auto* graphic = element->getComponent<engine::Graphic>();
                // Elements that draw nothing, being without a graphic, switched off or at zero
                // alpha, may lie outside the screen and are passed over.
                if (!graphic || !graphic->isActiveAndEnabled() || graphic->color.a == 0) continue;
                auto rect = engine::UiLayout::screenRect(*element, rig.engine().screen());
                // Stops the whole test when there is no rectangle, since the lines below
                // dereference it.
                ASSERT_TRUE(rect);
                // Backgrounds that fill their parent go to the edges and no further.
                EXPECT_GE(rect->x, -1) << layout.name << " " << element->name() << " on " << shape.w << "x" << shape.h;
                EXPECT_GE(rect->y, -1) << layout.name << " " << element->name() << " on " << shape.w << "x" << shape.h;
                // One pixel of slack is allowed at each edge: on a screen 1080 wide, a right edge
                // at 1081 still passes.
                EXPECT_LE(rect->x + rect->width, static_cast<float>(shape.w) + 1)
                    << layout.name << " " << element->name() << " on " << shape.w << "x" << shape.h;
                EXPECT_LE(rect->y + rect->height, static_cast<float>(shape.h) + 1)
                    << layout.name << " " << element->name() << " on " << shape.w << "x" << shape.h;
                ++checked;
            }
            // Guards against an empty pass: if a scene built nothing, or all of it were skipped,
            // the edge checks would not run at all.
            EXPECT_GT(checked, 2) << layout.name;
        }
}

}  // namespace
