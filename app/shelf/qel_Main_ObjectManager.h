#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/content/BookItemState.h"
#include "app/content/ShelfHooks.h"
#include "app/shelf/ShelfGeometry.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/NativeDialog.h"
#include "engine/storage/Picture.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

class AssetBundle_Manager;
class AudioList;
class BookState_Controller;
class SamplePicture;
class Swipe_Controll;
class UpdateAssetBundle_Manager;

// The shelf screen: three pages of book items that slide like an endless carousel, their
// indicators and buttons, the information line, delete mode, the camera button with its
// update pass, the sample picture, and the help, AR and notice popups. It sits on the
// screen's object tagged "ObjectManager", beside the shelf's audio controller.
class qel_Main_ObjectManager : public engine::Component, public ShelfHooks {
public:
    static constexpr const char* SAMPLE_Image_FILENAME = "qel_000_03_3D";
    static constexpr float kPageMoveSeconds = 0.3f;

    engine::Ref<engine::GameObject> ar_Popup;
    engine::Ref<engine::GameObject> notice_Popup;
    std::shared_ptr<engine::NativeDialog> dialog;
    AssetBundle_Manager* assetBundle_Manager = nullptr;
    UpdateAssetBundle_Manager* update_assetBundle_Manager = nullptr;
    std::vector<engine::Ref<engine::Toggle>> naviToggleList;
    engine::Ref<engine::GameObject> naviParent;
    std::vector<BookItemState> itemStateList;
    std::vector<engine::Ref<engine::GameObject>> pageList;
    std::vector<BookState_Controller*> itemBookState_ControllerList;
    engine::Ref<engine::GameObject> itemParent;
    engine::Ref<engine::GameObject> itemParent_RT;
    // The cover overlay (the hooks name its accessor dupge()).
    engine::Ref<engine::GameObject> dupgeObject;
    engine::Ref<engine::Button> trash_Button_On;
    engine::Ref<engine::Button> trash_Button_Off;
    engine::Ref<engine::GameObject> focusImg;
    bool isSaving = false;
    engine::Ref<engine::Text> infoText;
    Swipe_Controll* swipe_Controll = nullptr;
    engine::Ref<engine::GameObject> firstHelpPopup;
    bool isFirstHelpPopup = false;
    engine::Ref<engine::Button> fistHelpCloseBtn;
    engine::Ref<engine::Button> prevHelpBtn;
    engine::Ref<engine::Button> nextHelpBtn;
    engine::Ref<engine::GameObject> helpPopup;
    engine::Ref<engine::GameObject> helpImg_01;
    engine::Ref<engine::GameObject> helpImg_02;
    std::array<std::string, 3> infoMsg{"담기를 눌러 해당 권을 먼저 담아 주세요.", "삭제를 눌러 해당 권을 삭제하세요.",
                                       "새로운 컨텐츠를 업데이트 중입니다."};
    int currentPageNum = 0;
    int maxPageNum = 3;
    bool isMove = false;
    bool isDownLoading = false;
    std::vector<float> pageX;
    float pageWidth = ShelfGeometry::kPageStep;
    std::string projectFolder;
    AudioList* audioList = nullptr;
    Audio_Controller* audioCon = nullptr;
    std::map<std::string, std::string> soundNameDic;
    // The pages' sibling order for each current page: the current one in the middle.
    const std::map<int, std::array<int, 3>> pageBindIndexDic{{0, {2, 0, 1}}, {1, {0, 1, 2}}, {2, {1, 2, 0}}};

    qel_Main_ObjectManager();
    ~qel_Main_ObjectManager() override;

    // ShelfHooks
    bool IsSwipe() const override;
    void SetIsSwipe(bool allowed) override;
    bool IsDownLoading() const override { return isDownLoading; }
    void SetIsDownLoading(bool running) override { isDownLoading = running; }
    bool IsMove() const override { return isMove; }
    Audio_Controller* AudioCon() const override { return audioCon; }
    std::vector<BookItemHooks*> ItemBookState_ControllerList() const override;
    engine::GameObject* dupge() const override { return dupgeObject.get(); }
    void SwipeControll(SwipeState _state) override;
    void Updating_InfoMsg(bool _bool) override;
    void CompleteDownLoadCheck() override;
    void Delete_Book(int _deleteBookNum) override;
    // What ends the pack request under way, for its item (nothing once it is over), or
    // null when none runs.
    std::function<void()> RequestCancel();

    void LeftPage() { PageBtnClick("LEFT"); }
    void RightPage() { PageBtnClick("RIGHT"); }
    void PageBtnClick(const std::string& _dir);
    void SetCurrentPage(int _num, const std::string& _dir);
    void ItemParentReset();
    void CameraBtnClick(engine::Button& _btn);
    void TrashButton_OnOff(bool _bool);
    void DeleteBookMode();
    void DeleteBookModeReturn();
    // Removes the folder and everything in it (BookFolder::removeTree); false, and said in
    // the log, when anything stays.
    bool DeleteDirectory(const std::string& target_dir);
    void BtnSaveSampleImageToGallery();
    // Makes the folder for the sample picture (SamplePicture::FolderCheck).
    bool FolderCheck(const std::string& _path);
    void Close_AR_Popup(engine::GameObject& btn);
    void Close_Notice_Popup(engine::GameObject& btn);
    void HelpPopupOpen();
    void HelpPopupClose();
    void NextHelpBtn_Click();
    void PrevHelpBtn_Click();
    void FirstHelpPopupClose();
    void SaveIsFirstHelpPopup_PP(bool firstBool);
    bool LoadIsFirstHelpPopup_PP();
    // Stops a pending delayed call and plays "touch"; the action, if any, runs after it.
    void TouchSndFn(std::function<void()> CallFn1 = nullptr);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void bindManagers();
    void showStartPopups();
    void collectPages();
    void takeFirstStates();
    void collectToggles();
    void switchOnToggle(int page);
    engine::Task InitSoundPlay();
    engine::Task PageBtnCall(std::string _dir);
    void finishPageMove();
    void arrangeRing();
    void playDrag();
    bool popupShowing() const;
    void ContentCheckFlag(engine::Button* _btn);
    void showInfo(const std::string& text);
    void showHelpPicture(int p);
    void setCover(bool shown);
    // The book's downloaded flag and version, stored and committed at once.
    void storeBook(std::size_t slot, int downloaded, int version);
    void showNotice(const std::string& message);
    engine::Task TakeScreenshotAndSave(engine::Picture ss);
    // The sample picture's place and platform roads, made with the engine at first use.
    SamplePicture& samplePicture();
    BookItemState firstStateOf(std::size_t slot) const;
    BookItemState deleteModeStateOf(std::size_t slot) const;
    void setEveryItem(BookItemState (qel_Main_ObjectManager::*stateOf)(std::size_t) const);

    engine::TweenId pageTween_ = 0;
    std::unique_ptr<SamplePicture> samplePicture_;
};
