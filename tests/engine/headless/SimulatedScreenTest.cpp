/*
 * Checks how a simulated screen settles its orientation and size. A fixed request holds whatever
 * the device does, while auto rotation follows the device within the allowed flags and stays put
 * when a turn is not allowed.
 */
#include <gtest/gtest.h>

#include "engine/headless/SimulatedScreen.h"
#include "engine/platform/Screen.h"

using engine::ScreenOrientation;
using engine::SimulatedScreen;

TEST(SimulatedScreen, SizeFollowsTheOrientation) {
    SimulatedScreen screen(720, 1280);
    EXPECT_EQ(screen.orientation(), ScreenOrientation::Portrait);
    screen.setOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(screen.width(), 1280);
    EXPECT_EQ(screen.height(), 720);

    // With no orientation set, the starting one comes from the shape: 1920 wide by 1080 high gives
    // landscape.
    SimulatedScreen wide(1920, 1080);
    EXPECT_EQ(wide.orientation(), ScreenOrientation::LandscapeLeft);
}

TEST(SimulatedScreen, AutoRotationFollowsTheDeviceWithinTheAllowedOrientations) {
    SimulatedScreen screen(720, 1280);
    screen.setOrientation(ScreenOrientation::Portrait);
    screen.setDeviceOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(screen.orientation(), ScreenOrientation::Portrait) << "a fixed orientation ignores the device";

    screen.setOrientation(ScreenOrientation::AutoRotation);
    EXPECT_EQ(screen.orientation(), ScreenOrientation::LandscapeRight);
    EXPECT_EQ(screen.requestedOrientation(), ScreenOrientation::AutoRotation);

    engine::AutoRotationFlags portraitOnly;
    // The portrait flags keep their defaults, which must allow upside-down portrait for the last
    // check to hold.
    portraitOnly.landscapeLeft = portraitOnly.landscapeRight = false;
    screen.setAutoRotation(portraitOnly);
    screen.setDeviceOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(screen.orientation(), ScreenOrientation::LandscapeRight) << "not allowed: stays";
    screen.setDeviceOrientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(screen.orientation(), ScreenOrientation::PortraitUpsideDown);
}

TEST(SimulatedScreen, ResizeKeepsTheOrientation) {
    SimulatedScreen screen(720, 1280);
    // In portrait the longer side becomes the height, so 1000 by 500 is held as 500 by 1000.
    screen.resize(1000, 500);
    EXPECT_EQ(screen.width(), 500);
    EXPECT_EQ(screen.height(), 1000);
}
