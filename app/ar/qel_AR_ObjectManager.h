#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// The camera screen's manager: places a copy of the current book's tracking set-up, a
// built-in object under `path`, when the screen starts. When the set-up's camera turns out
// to have nothing to show, the screen's notice says so instead of a blank picture.
class qel_AR_ObjectManager : public engine::Component {
public:
    std::string path = "AR/";
    // Shown when there is no camera: a picture, the words and the way back.
    engine::Ref<engine::GameObject> noCameraNotice;
    // The set-up of the shelf's own camera button: the targets of every downloaded book.
    static constexpr const char* kEveryBookTracker = "AR_Object_All";

protected:
    void start() override;
    void update() override;

private:
    engine::Ref<engine::GameObject> setUp_;
};
