/*
 * Answers a touch on the cover overlay: off a device it only logs whether the overlay shows, on a
 * device it raises a wait message while the overlay is up.
 */
#include "app/core/DupgeMessage.h"

#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/PlatformKind.h"

void DupgeMessage::DupgeMsg(std::function<void()> cancel) {
    bool showing = dupge && dupge->activeInHierarchy();
    if (!engine::isDevice(engine().platform())) {
        engine().log().info(std::string("cover overlay touched; it is ") + (showing ? "showing" : "hidden"));
        return;
    }
    if (!DataManager::current || !showing) return;
    auto dialog = engine().dialogs().create("Nura 과학", "다운로드 완료 시 까지\n기다려 주기 바랍니다.");
    // The handler is empty, so confirming cancels nothing.
    dialog->addButton("확인", [] {});
    if (cancel) dialog->addButton("취소", std::move(cancel));
    dialog->show();
}
