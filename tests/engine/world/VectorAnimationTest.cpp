// Vector animations as motion-design tools export them, made by our own Lottie maker: without
// the character's markers, with a text layer, with an image beside them; drawn at the size
// they take on the screen.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/storage/Picture.h"
#include "engine/world/Camera.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/VectorAnimation.h"
#include "tests/support/EngineRig.h"
#include "tests/support/WorldPicture.h"
#include "tools/LottieMaker.h"

namespace {

const glm::vec4 kYellow{1, 0.8f, 0.2f, 1};

std::shared_ptr<const engine::VectorClip> clipOf(const LottieMaker::Extras& extras,
                                                 const std::map<std::string, std::vector<std::uint8_t>>& files = {}) {
    std::string why;
    auto beside = [&](const std::string& path, std::vector<std::uint8_t>& bytes, std::string& missing) {
        auto it = files.find(path);
        if (it == files.end()) {
            missing = "none";
            return false;
        }
        bytes = it->second;
        return true;
    };
    auto clip = engine::VectorClip::parse(LottieMaker::friendAnimation(kYellow, extras).dump(), "files/friend.json", beside, why);
    EXPECT_TRUE(clip) << why;
    return clip;
}

// The colour at the middle of a frame drawn at the clip's own size.
std::array<int, 4> middleOf(const engine::VectorClip& clip, int frame) {
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint32_t> scratch;
    clip.draw(frame, rgba, scratch);
    std::size_t i = (static_cast<std::size_t>(clip.height() / 2) * static_cast<std::size_t>(clip.width()) +
                     static_cast<std::size_t>(clip.width() / 2)) *
                    4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

}  // namespace

TEST(VectorAnimation, AClipWithoutMarkersHasOnlyItsWholeAndAPlayerThatNothingDrivesLoopsIt) {
    LottieMaker::Extras bare;
    bare.markers = false;
    auto clip = clipOf(bare);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->sequences().empty());
    EXPECT_EQ(clip->whole().start, 0);
    EXPECT_EQ(clip->whole().end, 59);
    testing_support::EngineRig rig;
    engine::VectorAnimationPlayer* player = nullptr;
    rig.loadScene("S", [&](engine::Scene& scene) {
        auto& holder = scene.createObject("Friend");
        holder.addComponent<engine::SpriteRenderer>();
        player = &holder.addComponent<engine::VectorAnimationPlayer>();
        player->clip = clip;
    });
    rig.frames(1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->currentSequenceIndex(), -1) << "the whole clip";
    rig.frames(60);  // a second: half way through its two seconds
    EXPECT_NEAR(player->frame(), 30, 2);
    rig.frames(90);  // two and a half seconds: round again
    EXPECT_NEAR(player->frame(), 15, 2);
    EXPECT_TRUE(player->isPlaying());
}

TEST(VectorAnimation, AnImageBesideTheAnimationIsDrawnAndAMissingOneIsSaid) {
    engine::Picture green{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255)};
    for (std::size_t i = 0; i < green.rgba.size(); i += 4) green.rgba[i] = green.rgba[i + 2] = 0;
    LottieMaker::Extras withImage;
    withImage.image = "images/face.png";
    auto shown = clipOf(withImage, {{"files/images/face.png", green.encodePng()}});
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->warnings().empty());
    auto middle = middleOf(*shown, 0);
    EXPECT_LT(middle[0], 20);
    EXPECT_GT(middle[1], 235) << "the image's green over the body";
    EXPECT_LT(middle[2], 20);

    auto missing = clipOf(withImage);
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->warnings().size(), 1u);
    EXPECT_NE(missing->warnings()[0].find("images/face.png"), std::string::npos) << missing->warnings()[0];
    middle = middleOf(*missing, 0);
    EXPECT_GT(middle[0], 235) << "the body's yellow: the image is left out";

    // An image beyond the picture limits refuses the animation, by its header alone.
    std::vector<std::uint8_t> huge = green.encodePng();
    huge[16] = huge[17] = 0x7f;  // the header's width: about two billion pixels
    std::string why;
    auto refused = engine::VectorClip::parse(
        LottieMaker::friendAnimation(kYellow, withImage).dump(), "files/friend.json",
        [&](const std::string&, std::vector<std::uint8_t>& bytes, std::string&) {
            bytes = huge;
            return true;
        },
        why);
    EXPECT_FALSE(refused);
    EXPECT_NE(why.find("images/face.png"), std::string::npos) << why;
}

TEST(VectorAnimation, ATextLayerIsSaidToBeLeftOutAndTheRestIsDrawn) {
    LottieMaker::Extras withText;
    withText.text = "안녕, 친구야";
    auto clip = clipOf(withText);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->warnings().size(), 1u);
    EXPECT_NE(clip->warnings()[0].find("text layer 'caption'"), std::string::npos) << clip->warnings()[0];
    EXPECT_NE(clip->warnings()[0].find("shapes"), std::string::npos) << "what the publisher can do about it";
    EXPECT_GT(middleOf(*clip, 0)[0], 235) << "the body is drawn";
}

TEST(VectorAnimation, ItIsDrawnAtTheSizeItTakesOnTheScreenAndAgainWhenThatChanges) {
    testing_support::EngineRig rig;
    engine::GameObject* cameraObject = nullptr;
    engine::VectorAnimationPlayer* player = nullptr;
    engine::SpriteRenderer* sprite = nullptr;
    rig.loadScene("S", [&](engine::Scene& scene) {
        cameraObject = &scene.createObject("Camera");
        cameraObject->addComponent<engine::Camera>();
        auto& holder = scene.createObject("Friend");
        sprite = &holder.addComponent<engine::SpriteRenderer>();
        player = &holder.addComponent<engine::VectorAnimationPlayer>();
        player->clip = clipOf({});
    });
    testing_support::WorldPicture picture(rig.engine(), 128, 128);
    ASSERT_TRUE(picture.ready());
    // 200 pixels at 100 a unit: two units a side. Seen from 2 units away, a 60-degree view
    // 128 pixels high shows it 111 pixels high; from half a unit, 443.
    struct Case {
        float distance;
        int drawn;
    };
    for (const Case& c : {Case{2, 111}, Case{0.5f, 443}, Case{2, 111}}) {
        cameraObject->transform().setLocalPosition({0, 0, c.distance});
        rig.frames(1);
        picture.draw();
        EXPECT_NEAR(player->drawnWidth(), c.drawn, 4) << "from " << c.distance;
        EXPECT_EQ(player->drawnWidth(), player->drawnHeight());
        EXPECT_FLOAT_EQ(sprite->size.x, 2) << "its size in the world stays";
    }
    // The picture fills the place it takes: the friend's yellow edge is where two units end.
    cameraObject->transform().setLocalPosition({0, 0, 2});
    rig.frames(1);
    picture.draw();
    EXPECT_FALSE(picture.is(64, 64, {0, 0, 0, 255}, 30));
}
