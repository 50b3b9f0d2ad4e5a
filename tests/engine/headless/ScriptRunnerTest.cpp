/*
 * Tests the small script language that drives the engine without a person: how its lines are split
 * and checked, and what its actions do. Parsing comes first and reports errors with their line
 * number; after that a tick advances the script, and the test runs a frame so that the engine can
 * react. Waiting lines hold the script until a scene, dialog or event appears or their time runs
 * out, and a failed line ends the run. The tests observe results through the engine's input,
 * clock, dialogs and trace.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/world/Camera.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "tests/support/EngineRig.h"

using engine::ScriptRunner;
using testing_support::EngineRig;

namespace {
// Plays a script against the rig's engine until it ends, fails or runs out of frames.
void play(ScriptRunner& script, EngineRig& rig, int maxFrames = 2000) {
    // The tick comes before the frame so that what the script queues, such as a key or a touch, is
    // handled by the frame right after it. The limit keeps a script that never ends from hanging
    // the test.
    for (int i = 0; i < maxFrames && !script.finished() && !script.failed(); ++i) {
        script.tick(rig.engine());
        rig.frames(1);
    }
}
}  // namespace

TEST(ScriptRunner, SplitsQuotedWords) {
    std::vector<std::string> words;
    std::string error;
    // Quotes keep the spaces inside a word, and a backslash lets a quote stand within it. The four
    // source words after "press" thus make a single one, and a quote left open is an error.
    ASSERT_TRUE(ScriptRunner::splitWords(R"(dialog press "다시 \"묻지\" 않음")", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"dialog", "press", "다시 \"묻지\" 않음"}));
    EXPECT_FALSE(ScriptRunner::splitWords(R"(dialog press "open)", words, error));
}

TEST(ScriptRunner, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"wait 3\nfly away", "script line 2: unknown action 'fly'"},
        {"wait soon", "script line 1: expected 'wait FRAMES'"},
        {"wait -2", "script line 1: expected 'wait FRAMES'"},
        {"# ok\n\nuntil scene", "script line 3: expected 'until scene NAME"},
        {"until dialog timeout", "script line 1: expected 'timeout SECONDS'"},
        {"key home", "script line 1: expected 'key back'"},
        {"dialog press", "script line 1: expected 'dialog press"},
        {"quit now", "script line 1: 'quit' takes no words"},
        {"wait infs", "script line 1: expected 'wait FRAMES'"},
        {"wait nans", "script line 1: expected 'wait FRAMES'"},
        {"wait 86401s", "script line 1: expected 'wait FRAMES'"},
        {"wait 1e308", "script line 1: expected 'wait FRAMES'"},
        {"wait 2.5", "script line 1: expected 'wait FRAMES'"},
        {"until dialog timeout 1e308", "script line 1: expected 'timeout SECONDS'"},
        {"until scene qel_Main timeout inf", "script line 1: expected 'timeout SECONDS'"},
        {"until event", "script line 1: expected 'until scene NAME"},
        {"until event page num", "script line 1: expected KEY=VALUE, not 'num'"},
        {"until event page =1", "script line 1: expected KEY=VALUE, not '=1'"},
        {"until event page num=1 timeout", "script line 1: expected 'timeout SECONDS'"},
        {"swipe sideways", "script line 1: expected 'swipe left'"},
        {"swipe", "script line 1: expected 'swipe left'"},
        {"drag 10,20", "script line 1: expected 'drag FROM_X,FROM_Y TO_X,TO_Y"},
        {"drag 10;20 30,40", "script line 1: expected 'drag FROM_X,FROM_Y TO_X,TO_Y"},
        {"drag 10,20 30,40 0", "script line 1: expected 'drag FROM_X,FROM_Y TO_X,TO_Y"},
        {"drag -5,20 30,40", "script line 1: expected 'drag FROM_X,FROM_Y TO_X,TO_Y"},
        {"pinch 10,20", "script line 1: expected 'pinch CENTER_X,CENTER_Y FACTOR"},
        {"pinch 10,20 0", "script line 1: expected 'pinch CENTER_X,CENTER_Y FACTOR"},
        {"pinch 10,20 2 1000", "script line 1: expected 'pinch CENTER_X,CENTER_Y FACTOR"},
        {"trace rotation Obj", "script line 1: expected 'trace transform PATH' or 'trace layout'"},
        {"trace layout now", "script line 1: expected 'trace transform PATH' or 'trace layout'"},
    };
    for (const auto& c : cases) {
        ScriptRunner script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, error)) << c.text;
        // Finding the text at position 0 means that the message begins with it; the rest of the
        // message is left open.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(ScriptRunner, LongestWaitsAreTakenAndHugeLinesAreQuotedShort) {
    ScriptRunner script;
    std::string error;
    // The limits themselves must pass: 86400 s is a day, and 5184000 frames are the same day at 60
    // frames a second.
    EXPECT_TRUE(script.parse("wait 86400s\nwait 5184000\nuntil dialog timeout 86400\n", error)) << error;

    // A 10 MiB word with no spaces. The message must quote just its beginning, so that a wrong
    // file given as a script doesn't flood the log.
    std::string huge(10 * 1024 * 1024, 'z');
    ScriptRunner bad;
    EXPECT_FALSE(bad.parse("wait 1\n" + huge + "\n", error));
    EXPECT_EQ(error.rfind("script line 2: unknown action 'zzz", 0), 0u);
    EXPECT_LT(error.size(), 400u);

    testing_support::TempDir dir;
    ScriptRunner folder;
    EXPECT_FALSE(folder.loadFile(dir.path(), error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

TEST(ScriptRunner, WaitsCountFramesOrFrameTime) {
    EngineRig rig;
    ScriptRunner script;
    std::string error;
    // The two waits are added up by the script, and quit then shows that the script reached its
    // last line.
    ASSERT_TRUE(script.parse("wait 5\nwait 0.5s\nquit\n", error));
    play(script, rig);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(rig.engine().quitRequested());
    // 5 frames, then half a second at 60 frames a second.
    EXPECT_NEAR(rig.engine().time().time(), 35.0 / 60.0, 2.0 / 60.0);
}

// A drag and a pinch go through the input as a finger, and two, would: down, moving in
// even steps, up; points are read from the top left of the screen.
TEST(ScriptRunner, DragAndPinchMoveFingersThroughTheInput) {
    testing_support::EngineRig rig;
    rig.screen().fitTo(720, 1280);
    ScriptRunner script;
    std::string error;
    // The drag goes 200 pixels to the right in 4 steps. The pinch has its centre at the middle of
    // the screen, a factor of 2 and 4 steps.
    ASSERT_TRUE(script.parse("drag 100,200 300,200 4\npinch 360,640 2 4\n", error)) << error;
    std::vector<std::pair<int, engine::Vec2>> seen;  // touches, first touch's place
    std::vector<float> spreads;
    // Steps the script by hand instead of calling the helper, because the touches have to be read
    // after each frame.
    for (int i = 0; i < 40 && !script.finished(); ++i) {
        script.tick(rig.engine());
        rig.frames(1);
        const engine::Input& input = rig.engine().input();
        if (input.touchCount() > 0) seen.push_back({input.touchCount(), input.touch(0).position});
        // The absolute value makes the order of the two fingers irrelevant. Only their horizontal
        // distance is measured, so the pinch has to lie along that axis.
        if (input.touchCount() == 2) spreads.push_back(std::abs(input.touch(1).position.x - input.touch(0).position.x));
    }
    ASSERT_TRUE(script.finished());
    EXPECT_FALSE(script.failed());
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen.front().first, 1);
    EXPECT_FLOAT_EQ(seen.front().second.x, 100);
    // The script's y of 200 from the top becomes 1280 - 200 = 1080 from the bottom.
    EXPECT_FLOAT_EQ(seen.front().second.y, 1280 - 200) << "from the top left, into the engine's bottom left";
    ASSERT_GE(spreads.size(), 4u);
    EXPECT_FLOAT_EQ(spreads.front(), 200);
    // The distance starts at 200 and ends at 400, which is the factor of 2 asked for. The sorted
    // check that follows makes sure it never shrinks on the way.
    EXPECT_FLOAT_EQ(spreads.back(), 400);
    EXPECT_TRUE(std::is_sorted(spreads.begin(), spreads.end()));
}

TEST(ScriptRunner, UntilSceneGoesOnWhenTheSceneHasLoaded) {
    EngineRig rig;
    rig.engine().scenes().registerScene("qel_Main", 0, [](engine::Scene&) {});
    ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.parse("until scene qel_Main timeout 2\n", error));
    // Registering a scene doesn't load it, so the wait must still hold after this tick.
    script.tick(rig.engine());
    EXPECT_FALSE(script.finished());
    rig.engine().scenes().loadScene("qel_Main");
    play(script, rig);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(script.failed());
}

TEST(ScriptRunner, UntilThatTimesOutFailsWithWhatItSaw) {
    EngineRig rig;
    ScriptRunner script;
    std::string error;
    // The wait in front puts the failing line at number 2, so the number in the message is tested
    // as well.
    ASSERT_TRUE(script.parse("wait 1\nuntil dialog timeout 0.5\nquit\n", error));
    play(script, rig);
    ASSERT_TRUE(script.failed());
    EXPECT_EQ(script.failure(), "script line 2: until dialog: not reached after 0.5 s (no dialog showing)");
    EXPECT_FALSE(rig.engine().quitRequested()) << "nothing after the failed line runs";
    // One frame and half a second have passed, far less than the helper's 2000 frames, so the run
    // ended because the script failed.
    EXPECT_LT(rig.engine().time().time(), 1.0);
}

TEST(ScriptRunner, BackKeyAndDialogButtons) {
    EngineRig rig;
    std::vector<std::string> pressed;
    // Shows a dialog whenever the app gets the back key.
    class BackOpensDialog : public engine::Component {
    public:
        explicit BackOpensDialog(std::vector<std::string>& p) : pressed_(p) {}

    protected:
        void update() override {
            // True just in the frame in which the key goes down, so one press opens one dialog and
            // not one for each frame it is held.
            if (!engine().input().getKeyDown(engine::Key::Escape)) return;
            auto d = engine().dialogs().create("NURA과학", "종료?");
            d->addButton("예", [this] { pressed_.push_back("예"); });
            d->addButton("아니오", [this] { pressed_.push_back("아니오"); });
            // Recorded separately from the buttons, so the list shows whether a dialog was closed
            // by a press or by being dismissed.
            d->setDismissAction([this] { pressed_.push_back("dismissed"); });
            d->show();
        }

    private:
        std::vector<std::string>& pressed_;
    };
    rig.engine().createObject("App").addComponent<BackOpensDialog>(pressed);

    ScriptRunner script;
    std::string error;
    ASSERT_TRUE(
        script.parse("key back\nuntil dialog timeout 1\ndialog press \"아니오\"\n"
                     "key back\nuntil dialog timeout 1\ndialog dismiss\n"
                     "key back\nuntil dialog timeout 1\ndialog press \"취소\"\n",
                     error));
    play(script, rig);
    // Pressing a button must not run the dismiss action too, or the list would hold a third entry.
    EXPECT_EQ(pressed, (std::vector<std::string>{"아니오", "dismissed"}));
    ASSERT_TRUE(script.failed());
    EXPECT_EQ(script.failure(),
              "script line 9: dialog press \"취소\": no such button (dialog \"NURA과학\" with buttons \"예\", \"아니오\")");
}

TEST(ScriptRunner, ModulesAddTheirOwnActions) {
    EngineRig rig;
    ScriptRunner script;
    int taps = 0;
    // The action has to be added before parsing, because parsing refuses a word it doesn't know.
    // The words passed in leave out the action's own name: "tap Yes" arrives as one word.
    // Returning null with the error filled in refuses the line.
    script.addAction("tap", [&](const std::vector<std::string>& words, std::string& error) -> std::unique_ptr<ScriptRunner::Action> {
        if (words.size() != 1) {
            error = "expected 'tap NAME'";
            return nullptr;
        }
        struct Tap : ScriptRunner::Action {
            explicit Tap(int& n) : count(n) {}
            int& count;
            ScriptRunner::Outcome step(engine::Engine&) override {
                ++count;
                // Done on the first step, so two lines give two taps. An action that has to wait
                // would return another status and be stepped again.
                return {ScriptRunner::Status::Done, {}};
            }
        };
        return std::make_unique<Tap>(taps);
    });
    std::string error;
    ASSERT_TRUE(script.parse("tap Yes\ntap No\n", error)) << error;
    play(script, rig);
    EXPECT_EQ(taps, 2);
}

TEST(ScriptRunner, UntilEventWaitsForAnEventWithThoseFieldsAndTakesItAway) {
    EngineRig rig;
    ScriptRunner script;
    std::string error;
    // Fields are written as text but compared with typed values: slot=0 must match the number 0
    // and on=true the boolean. In the third line the quotes enclose the whole of KEY=VALUE, so
    // that the space stays part of the value.
    ASSERT_TRUE(
        script.parse("until event item_state slot=0 state=DownLoad timeout 5\n"
                     "until event item_state slot=0 state=DownLoad timeout 5\n"
                     "until event flag on=true \"name=두 단어\" timeout 5\n",
                     error))
        << error;
    auto& trace = rig.engine().trace();
    // Starts the first line's wait before the events below are emitted.
    script.tick(rig.engine());
    // Before the wait began, one matching event and others that only look alike.
    trace.emit("item_state", {{"slot", 0}, {"state", "DownLoad"}});
    // Differs from the line being waited for in its slot alone, and the next event in its state,
    // so neither may satisfy the second wait.
    trace.emit("item_state", {{"slot", 1}, {"state", "DownLoad"}});
    trace.emit("item_state", {{"slot", "0"}, {"state", "Disable"}});
    script.tick(rig.engine());
    EXPECT_FALSE(script.finished());
    rig.frames(1);
    script.tick(rig.engine());
    EXPECT_FALSE(script.finished()) << "the first match is taken; the second line waits for a later one";
    trace.emit("item_state", {{"slot", 0}, {"state", "DownLoad"}});
    trace.emit("flag", {{"on", true}, {"name", "두 단어"}});
    // One tick has to finish both remaining lines. The flag event came after the one that the
    // second line takes, so the third line must still find it although its own wait had not yet
    // begun.
    script.tick(rig.engine());
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(script.failed()) << script.failure();
}

TEST(ScriptRunner, UntilEventThatTimesOutSaysWhatItLastSaw) {
    EngineRig rig;
    ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.parse("until event page num=2 timeout 0.5\n", error)) << error;
    // Begins the wait, so that the event emitted next is seen by it. That event has the right name
    // but the wrong number, which makes it worth quoting in the failure without ending the wait.
    script.tick(rig.engine());
    rig.engine().trace().emit("page", {{"num", 1}});
    play(script, rig);
    ASSERT_TRUE(script.failed());
    // Only the beginning is compared because the quoted event follows it; the next check looks for
    // its number there.
    EXPECT_EQ(script.failure().rfind("script line 1: until event page num=2: not reached after 0.5 s (last was ", 0), 0u)
        << script.failure();
    EXPECT_NE(script.failure().find("\"num\":1"), std::string::npos) << script.failure();
}

TEST(ScriptRunner, TraceLayoutGivesWhatIsDrawnWhereTheScreenShowsIt) {
    EngineRig rig;
    rig.loadScene("Layout", [](engine::Scene& scene) {
        auto& cameraObject = scene.createObject("Main Camera");
        cameraObject.setTag("MainCamera");
        cameraObject.transform().setLocalPosition({0, 0, 10});
        auto& camera = cameraObject.addComponent<engine::Camera>();
        camera.projection = engine::Camera3D::Projection::Orthographic;
        // This is half the height of the view: 12.8 units over 1280 pixels make 100 pixels a unit.
        camera.orthographicSize = 6.4f;
        // 2 x 1 world units at the centre: 200 x 100 pixels of the 720 x 1280 screen.
        scene.createObject("Target").addComponent<engine::BoxCollider2D>().size = {2, 1};
        auto& hidden = scene.createObject("Behind");
        // Presses pass this layer by, so the collider must be left out of the layout even though
        // it stands in the scene.
        hidden.setLayer(engine::Layers::kIgnoreRaycast);
        hidden.addComponent<engine::BoxCollider2D>();

        auto& canvasObject = scene.createObject("Canvas");
        canvasObject.addComponent<engine::Canvas>().referenceResolution = {360, 640};
        auto& button = scene.createObject("Play", &canvasObject);
        button.transform().setSize({100, 50});
        // Canvas units count from the centre with y upwards, and double on screen. The middle lies
        // at 360 - 200 = 160 across and 640 + 400 = 1040 up, which is 240 from the top. With a
        // size of 200 x 100, the corner is at 60, 190.
        button.transform().setAnchoredPosition({-100, 200});
        button.addComponent<engine::Image>();
        button.addComponent<engine::Button>();
        auto& label = scene.createObject("Label", &button);
        label.transform().setSize({100, 50});
        // The markup is there to be stripped: the layout should give the text as a player reads
        // it.
        label.addComponent<engine::Text>().text = "<b>재생</b>";
        auto& off = scene.createObject("Off", &canvasObject);
        off.addComponent<engine::Image>();
        off.addComponent<engine::Button>().interactable = false;
        scene.createObject("Gone", &canvasObject).addComponent<engine::Image>().gameObject().setActive(false);
        auto& window = scene.createObject("Window", &canvasObject);
        // On screen the mask covers 100 x 100 pixels around the centre, from 310 to 410 across.
        window.transform().setSize({50, 50});
        window.addComponent<engine::RectMask>();
        auto& outside = scene.createObject("Outside", &window);
        outside.transform().setAnchoredPosition({200, 0});
        outside.addComponent<engine::Image>();
        auto& across = scene.createObject("Across", &window);
        across.transform().setSize({100, 10});
        // On screen this is 200 x 20 pixels around x = 410, so it runs from 310 to 510. The mask
        // ends at 410, which leaves a width of 100.
        across.transform().setAnchoredPosition({25, 0});
        across.addComponent<engine::Image>();
    });
    nlohmann::json layout;
    // Must listen before the script runs, since the layout is sent as a trace event. The line is
    // written out and parsed again to turn the ordered JSON type into the plain one; if no event
    // comes, the variable stays null and the check below stops the test.
    rig.engine().trace().listen([&](const nlohmann::ordered_json& line) {
        if (line["event"] == "layout") layout = nlohmann::json::parse(line.dump());
    });
    ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.parse("trace layout\n", error)) << error;
    play(script, rig);
    ASSERT_FALSE(script.failed()) << script.failure();
    ASSERT_FALSE(layout.is_null());
    EXPECT_EQ(layout["screen"], nlohmann::json::array({720, 1280}));
    std::map<std::string, nlohmann::json> byPath;
    std::vector<std::string> order;
    for (const auto& e : layout["elements"]) {
        byPath[e["path"]] = e;
        // The map sorts by path, so the sequence in which the elements were listed is kept
        // separately for the drawing-order check at the end.
        order.push_back(e["path"]);
    }
    auto rect = [&](const std::string& path) {
        std::vector<int> r;
        // Rounds to whole pixels so that small floating-point errors from scaling don't fail the
        // comparison. Looking the path up with at() throws when it is missing instead of adding an
        // empty entry.
        for (const auto& v : byPath.at(path)["rect"]) r.push_back(static_cast<int>(std::lround(v.get<double>())));
        return r;
    };
    ASSERT_TRUE(byPath.count("Target")) << layout.dump();
    EXPECT_EQ(rect("Target"), (std::vector<int>{260, 590, 200, 100}));
    EXPECT_TRUE(byPath["Target"]["tappable"].get<bool>());
    EXPECT_FALSE(byPath.count("Behind")) << "a press cannot reach it";
    // The canvas doubles its 360 x 640 design; rectangles count from the top left.
    EXPECT_EQ(rect("Canvas/Play"), (std::vector<int>{60, 190, 200, 100}));
    EXPECT_TRUE(byPath["Canvas/Play"]["tappable"].get<bool>());
    // The button has no text of its own; the caption belongs to the child and is not passed up to
    // it.
    EXPECT_EQ(byPath["Canvas/Play"]["text"], "");
    EXPECT_EQ(byPath["Canvas/Play/Label"]["text"], "재생");
    // The label covers the button exactly but isn't a button itself, so just its parent counts as
    // tappable.
    EXPECT_FALSE(byPath["Canvas/Play/Label"]["tappable"].get<bool>());
    EXPECT_FALSE(byPath["Canvas/Off"]["tappable"].get<bool>()) << "a button that takes no presses";
    EXPECT_FALSE(byPath.count("Canvas/Gone"));
    EXPECT_FALSE(byPath.count("Canvas/Window/Outside")) << "wholly masked away";
    EXPECT_EQ(rect("Canvas/Window/Across"), (std::vector<int>{310, 630, 100, 20})) << "cut at the mask's edge";
    // The list goes from back to front, so an earlier place means being drawn underneath.
    EXPECT_LT(std::find(order.begin(), order.end(), "Target"), std::find(order.begin(), order.end(), "Canvas/Play"))
        << "the world is drawn under the interface";
}
