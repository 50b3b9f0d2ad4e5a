#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/NativeDialog.h"

// Stand-in for the quit popup until the app's own exists: the back key asks whether to
// quit in a native dialog.
class StandInQuitPrompt : public engine::Component {
protected:
    void update() override;

private:
    std::shared_ptr<engine::NativeDialog> dialog_;
};
