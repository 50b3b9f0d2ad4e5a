/*
 * Polls the Escape key each frame and keeps at most one dialog showing.
 */
#include "app/standin/StandInQuitPrompt.h"

#include "engine/Engine.h"

void StandInQuitPrompt::update() {
    if (!engine().input().getKeyDown(engine::Key::Escape)) return;
    if (dialog_ && dialog_->isShowing()) return;
    dialog_ = engine().dialogs().create("NURA과학", "엔진 데모입니다.\n종료하시겠습니까?");
    // Held as a Ref and tested on the press, since the component may be gone by then.
    engine::Ref<StandInQuitPrompt> self(this);
    dialog_->addButton("예", [self] {
        if (self) self->engine().quit();
    });
    dialog_->addButton("아니오", [] {});
    dialog_->show();
}
