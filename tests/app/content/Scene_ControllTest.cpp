// The container scene and the other content loaders, in the real app with packs made in the
// test's data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/content/AssetBundleLoad.h"
#include "app/content/BookFolder.h"
#include "app/content/InstantateAsyncManager.h"
#include "app/content/Scene_Controll.h"
#include "app/content/UpdateAssetBundle_Manager.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/platform/DialogService.h"
#include "engine/storage/AssetBundle.h"
#include "engine/storage/ContentBundleWriter.h"
#include "tests/support/AppRig.h"

namespace {

using testing_support::AppRig;

// A content tree of engine parts only: a touch area and a child with a collider.
nlohmann::json contentTree(const std::string& name) {
    // Position 5 and scale 3 are chosen to differ from the 0 and 1 that the tests expect after
    // placement, so a loader that left the content's own transform alone would fail. The collider
    // size of 4 by 2 comes back unchanged in the first test, which shows the component fields
    // travel through the written bundle.
    return {{"name", name},
            {"position", {5, 5, 5}},
            {"scale", {3, 3, 3}},
            {"children", {{{"name", "Contents_Touch"}, {"components", {{{"type", "BoxCollider2D"}, {"fields", {{"size", {4, 2}}}}}}}}}}};
}

// Books are numbered from 1 here while BookFolder takes an index from 0, hence the minus one:
// folder(3) asks for index 2, the folder the controller calls "03". Tests build their own
// instance, so traces and packs do not carry over between them.
struct Container : testing_support::ShelfApp {
    std::string folder(int book) { return BookFolder::fullPath(app.engine(), book - 1); }
    // A pack in a book's folder: its info file listing `listed`, and of those the bundles in
    // `present`, each holding the named contents.
    void pack(int book, const std::vector<std::string>& listed, const std::map<std::string, std::vector<std::string>>& present) {
        // The folder has to exist before the info file and the bundles are opened for writing in
        // it.
        std::filesystem::create_directories(folder(book));
        // The info text is flushed when this stream closes at the end of pack(), so the content
        // may only be opened after pack() has returned.
        std::ofstream info(folder(book) + "/AssetBundleInfo.txt");
        info << "[VerSion]\nVer = 1\n[AssetBundleInfo]\n";
        // Keys count up from 0 in the order of the list, so two names give "Bundle0 = ..." and
        // "Bundle1 = ...". A name listed here but absent from `present` becomes a file the info
        // promises and the folder lacks.
        for (std::size_t i = 0; i < listed.size(); ++i) info << "Bundle" << i << " = " << listed[i] << "\n";
        for (const auto& [file, contents] : present) {
            // A fresh writer for each file keeps the assets of one bundle out of the next. An
            // empty contents list still writes a bundle, one with no assets in it.
            engine::ContentBundleWriter writer;
            for (const auto& content : contents) writer.addAsset(content, contentTree(content));
            std::string why;
            EXPECT_TRUE(writer.write(folder(book) + "/" + file, why)) << why;
        }
    }
    // The container opened as the camera opens it: the content name set before the move.
    void openContent(int book, const std::string& content) {
        // The book number chooses the folder and nextSceneName the asset inside it. Whether the
        // scene was reached is not checked here; a move that failed shows up in the caller's wait
        // for the load.
        DataManager::partNum = book;
        app.manager().nextSceneName = content;
        app.manager().GoToLoad("qel_Contaner");
        app.runUntilScene("qel_Contaner");
    }
    std::vector<nlohmann::json> loads() { return app.traced("content_load"); }
    // This ends on the first content_load entry, whether it says "loaded" or "failed", so a caller
    // has to check the state as well.
    bool untilLoadEnds() {
        return app.runUntil([&] { return !loads().empty(); });
    }
    bool logged(const std::string& part) {
        // A substring match over the whole trace, so a line can be recognised by its fixed start
        // even when a path or a reason follows it.
        for (const auto& e : app.traced("log"))
            if (e["text"].get<std::string>().find(part) != std::string::npos) return true;
        return false;
    }
};

TEST(Container, TheContentOfTheBookInHandIsLoadedPutInPlaceAndTheCoverHidden) {
    Container c;
    c.pack(3, {"qel_sub1_book03.bundle", "other.bundle"}, {{"qel_sub1_book03.bundle", {"qel_sub1_book03"}}, {"other.bundle", {}}});
    // Book 1 lists the same bundle name but holds no such file. A controller that took its folder
    // from any book but the one in hand would therefore fail to load instead of passing by luck.
    c.pack(1, {"qel_sub1_book03.bundle"}, {});
    c.openContent(3, "qel_sub1_book03");
    ASSERT_TRUE(c.untilLoadEnds());
    EXPECT_EQ(c.loads()[0]["state"], "loaded");
    EXPECT_EQ(c.loads()[0]["name"], "qel_sub1_book03");
    auto* controller = c.app.engine().findComponent<Scene_Controll>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->bookFolder, "03") << "from the book number, whatever book came last";
    EXPECT_EQ(controller->assetFullFolder, c.folder(3));
    ASSERT_TRUE(controller->currentGameObject);
    engine::GameObject& content = *controller->currentGameObject;
    EXPECT_EQ(content.name(), "qel_sub1_book03");
    EXPECT_EQ(content.parent(), &controller->gameObject());
    // The tree was written with 5 and 3, so 0 and 1 can only come from the controller's placing of
    // the content.
    EXPECT_FLOAT_EQ(content.transform().position().x, 0);
    EXPECT_FLOAT_EQ(content.transform().localScale().x, 1);
    ASSERT_EQ(content.children().size(), 1u);
    auto* collider = content.children()[0]->getComponent<engine::BoxCollider2D>();
    ASSERT_NE(collider, nullptr);
    EXPECT_FLOAT_EQ(collider->size.x, 4);
    EXPECT_FLOAT_EQ(controller->Slider->value(), 1.0f);
    EXPECT_FALSE(controller->loadingCam->gameObject().activeSelf());
    // The cover flag and a possible dialog are looked at two frames after the load has ended,
    // which also gives a late dialog time to show.
    c.app.frames(2);
    EXPECT_FALSE(DataManager::isDupge);
    EXPECT_FALSE(c.app.engine().dialogs().anyShowing());
}

TEST(Container, SettingTheSceneAgainReplacesTheContentObject) {
    Container c;
    c.pack(3, {"qel_sub1_book03.bundle"}, {{"qel_sub1_book03.bundle", {"qel_sub1_book03", "second"}}});
    c.openContent(3, "qel_sub1_book03");
    ASSERT_TRUE(c.untilLoadEnds());
    auto* controller = c.app.engine().findComponent<Scene_Controll>();
    // A Ref reads as false once its object is destroyed, so it can be tested after the
    // replacement, where a plain pointer would dangle.
    engine::Ref<engine::GameObject> first = controller->currentGameObject;
    std::string why;
    // The replacement is instantiated directly through the engine, without the controller's
    // loader, so that SetScene alone is responsible for its placing and for removing the first
    // object.
    auto bundle = engine::AssetBundle::LoadFromFile(c.app.engine(), c.folder(3) + "/qel_sub1_book03.bundle", why);
    ASSERT_TRUE(bundle) << why;
    auto asset = bundle->LoadAsset("second", why);
    ASSERT_TRUE(asset) << why;
    engine::GameObject& second = bundle->Instantiate(*asset);
    controller->SetScene(second);
    // The destruction is checked one frame after it was asked for, not straight after the call.
    c.app.frames(1);
    EXPECT_FALSE(first) << "the first content object is destroyed";
    EXPECT_EQ(controller->currentGameObject.get(), &second);
    EXPECT_FLOAT_EQ(second.transform().position().y, 0);
    EXPECT_FLOAT_EQ(second.transform().localScale().y, 1);
}

// Content that cannot be opened: logged as the loader says, then the cover goes and the
// child is told, and the back button goes back to the camera.
TEST(Container, ContentThatCannotBeOpenedSaysSoAndTheBackButtonStillGoesBack) {
    // The `what` text is more than a label: the loop compares it to decide how the folder is
    // prepared and which slider value to expect, so a reworded case must be changed there too. A
    // null logLine means that no particular log text is required.
    struct Case {
        const char* what;
        std::vector<std::string> listed;
        std::map<std::string, std::vector<std::string>> present;
        const char* logLine;
    } cases[] = {
        {"a listed file missing",
         {"qel_sub1_book03.bundle", "gone.bundle"},
         {{"qel_sub1_book03.bundle", {"qel_sub1_book03"}}},
         "경로 체크 실패 : "},
        {"no info file", {}, {}, nullptr},
        {"not a bundle", {"qel_sub1_book03.bundle"}, {}, "Failed to load AssetBundle"},
        {"no asset of that name", {"qel_sub1_book03.bundle"}, {{"qel_sub1_book03.bundle", {"something_else"}}}, "no asset"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A new app for each case keeps loads()[0], the log and the dialogs those of this case
        // alone.
        Container c;
        // pack() would write an info file even for empty lists, so this case makes the bare folder
        // itself.
        if (std::string(k.what) == "no info file") std::filesystem::create_directories(c.folder(3));
        else c.pack(3, k.listed, k.present);
        // Plain text is put under the listed bundle name, so the file is present but cannot be
        // opened as a bundle. This has to come after pack(), which makes the folder.
        if (std::string(k.what) == "not a bundle") std::ofstream(c.folder(3) + "/qel_sub1_book03.bundle") << "demo content of book 03";
        c.openContent(3, "qel_sub1_book03");
        ASSERT_TRUE(c.untilLoadEnds());
        EXPECT_EQ(c.loads()[0]["state"], "failed");
        if (k.logLine) {
            EXPECT_TRUE(c.logged(k.logLine)) << k.logLine;
        }
        c.app.frames(2);
        EXPECT_FALSE(DataManager::isDupge) << "not left under the cover";
        engine::NativeDialog* dialog = c.app.engine().dialogs().top();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), DataManager::APP_NAME);
        EXPECT_EQ(dialog->message(), Scene_Controll::kCannotOpen);
        // The bar reaches 1 only when the bundle itself opened and the named asset was then not in
        // it. In the other three cases no bundle was opened and it stays at 0.
        EXPECT_FLOAT_EQ(c.app.engine().findComponent<Scene_Controll>()->Slider->value(),
                        std::string(k.what) == "no asset of that name" ? 1.0f : 0.0f);
        // The dialog is answered before the tap, so that the back button is tried with nothing
        // left open over the scene.
        ASSERT_TRUE(c.app.engine().dialogs().press("확인"));
        ASSERT_TRUE(c.app.play("tap BackBtn\n"));
        EXPECT_TRUE(c.app.runUntilScene("qel_AR"));
    }
}

TEST(Container, OffADeviceContentThatCannotBeOpenedIsOnlyLogged) {
    testing_support::FakeService service;
    // The callback adjusts the engine setup after the offline defaults are applied, so the Editor
    // platform is what the app starts with.
    AppRig app(service.address(), [](engine::EngineSetup& setup) {
        testing_support::offline(setup);
        setup.platform = engine::PlatformKind::Editor;
    });
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    // No pack is made for book 4 in this test, so there is nothing to load.
    DataManager::partNum = 4;
    app.manager().nextSceneName = "qel_sub1_book04";
    app.manager().GoToLoad("qel_Contaner");
    ASSERT_TRUE(app.runUntilScene("qel_Contaner"));
    app.frames(3);
    // The attempt is still traced exactly once, although no dialog is raised for it.
    ASSERT_EQ(app.traced("content_load").size(), 1u);
    EXPECT_FALSE(app.engine().dialogs().anyShowing());
    EXPECT_FALSE(DataManager::isDupge);
}

TEST(Container, TheShelfsContentButtonOpensTheContentOfItsOwnBook) {
    Container c;
    // A different book is in hand at first, so the 3 below can only come from the button's own
    // selection: selectBookNum 2 is an index from 0, which gives book 3 and the content name
    // "qel_sub1_book03".
    DataManager::partNum = 7;
    auto& manager = c.app.engine().createObject("Pass").addComponent<UpdateAssetBundle_Manager>();
    manager.selectBookNum = 2;
    manager.ContentsCall();
    EXPECT_EQ(DataManager::partNum, 3);
    EXPECT_EQ(c.app.manager().nextSceneName, "qel_sub1_book03");
    EXPECT_TRUE(c.app.runUntilScene("qel_Contaner"));
}

TEST(ContentLoaders, TheSecondLoaderMakesItsNamedSubObjectsHiddenAndShowsOneAtATime) {
    testing_support::ShelfApp s;
    std::string folder = BookFolder::fullPath(s.app.engine(), 0);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/AssetBundleInfo.txt") << "[AssetBundleInfo]\nBundle0 = book01.bundle\n";
    engine::ContentBundleWriter writer;
    writer.addAsset("Planet", contentTree("Planet"));
    // The asset is stored and asked for with the "(Clone)" ending, but the object made from it is
    // called "Moon", and that shorter name is the one SubObject_Show takes.
    writer.addAsset("Moon(Clone)", contentTree("Moon(Clone)"));
    std::string why;
    ASSERT_TRUE(writer.write(folder + "/book01.bundle", why)) << why;
    AssetBundleLoad* loader = nullptr;
    s.app.rig().loadScene(
        "Loader",
        [&](engine::Scene& scene) {
            auto& holder = scene.createObject("Contents");
            loader = &scene.createObject("AssetBundleLoad").addComponent<AssetBundleLoad>();
            loader->bookFolder = "01";
            // "Comet" is left out of the bundle on purpose. Its slot stays empty and the later
            // ones do not move up, so "Moon(Clone)" is still found at index 2.
            loader->subBundleNames = {"Planet", "Comet", "Moon(Clone)"};
            loader->contentObject = &holder;
        },
        9);
    EXPECT_EQ(AssetBundleLoad::assetLoad.get(), loader);
    // The wait looks at the last slot, since slot 1 never fills and a wait for all three would not
    // end.
    ASSERT_TRUE(s.app.runUntil([&] { return loader->subObjects.size() == 3 && loader->subObjects[2]; }));
    EXPECT_FALSE(loader->subObjects[1]) << "a name the bundle does not hold is passed over";
    EXPECT_EQ(loader->subObjects[2]->name(), "Moon");
    EXPECT_EQ(loader->subObjects[0]->parent(), loader->contentObject.get());
    EXPECT_FALSE(loader->subObjects[0]->activeSelf());
    loader->SubObject_Show("Moon");
    EXPECT_FALSE(loader->subObjects[0]->activeSelf());
    EXPECT_TRUE(loader->subObjects[2]->activeSelf());
    EXPECT_NE(s.app.engine().find("에셋로드"), nullptr) << "its debug button";
    // The static reference is checked after the object's destruction so that a later scene cannot
    // reach a loader that is gone.
    s.app.engine().destroy(loader->gameObject());
    s.app.frames(1);
    EXPECT_FALSE(AssetBundleLoad::assetLoad) << "cleared with its object";
}

TEST(ContentLoaders, TheCopierMakesOneAFrameAndStopsWhenItsParentGoes) {
    testing_support::ShelfApp s;
    engine::ContentBundleWriter writer;
    writer.addAsset("Star", contentTree("Star"));
    testing_support::TempDir dir;
    std::string why;
    ASSERT_TRUE(writer.write(dir.path() + "/stars.bundle", why)) << why;
    auto bundle = engine::AssetBundle::LoadFromFile(s.app.engine(), dir.path() + "/stars.bundle", why);
    ASSERT_TRUE(bundle) << why;
    auto star = bundle->LoadAsset("Star", why);
    ASSERT_TRUE(star) << why;
    // The component registers itself as the static Instance, which the static InstanceAsync calls
    // below depend on.
    auto& copier = s.app.engine().createObject("Copier").addComponent<InstantateAsyncManager>();
    EXPECT_EQ(InstantateAsyncManager::Instance.get(), &copier);
    auto& sky = s.app.engine().createObject("Sky");
    // Three copies are spread over frames: the first is made inside this call, the second after
    // one frame and the third within the next two. The parent stays hidden until all are there, so
    // a half-filled sky is not shown.
    InstantateAsyncManager::InstanceAsync({star, star, star}, sky);
    EXPECT_FALSE(sky.activeSelf());
    EXPECT_EQ(sky.children().size(), 1u);
    s.app.frames(1);
    EXPECT_EQ(sky.children().size(), 2u);
    s.app.frames(2);
    EXPECT_EQ(sky.children().size(), 3u);
    EXPECT_TRUE(sky.activeSelf());

    // Held by Ref, so that its end can be observed after the destruction.
    engine::Ref<engine::GameObject> night = &s.app.engine().createObject("Night");
    InstantateAsyncManager::InstanceAsync({star, star, star}, *night);
    // The parent goes while two of its three copies are still to be made. Four frames are more
    // than those needed above, so a copier that went on regardless would touch the destroyed
    // parent within this time.
    s.app.engine().destroy(*night);
    s.app.frames(4);
    EXPECT_FALSE(night);
    s.app.engine().destroy(copier.gameObject());
    s.app.frames(1);
    EXPECT_FALSE(InstantateAsyncManager::Instance);
}

}  // namespace
