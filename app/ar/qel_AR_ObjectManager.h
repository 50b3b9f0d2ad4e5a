#pragma once

#include <string>

#include "engine/core/Component.h"

// The camera screen's manager: places a copy of the current book's tracking set-up, a
// built-in object under `path`, when the screen starts.
class qel_AR_ObjectManager : public engine::Component {
public:
    std::string path = "AR/";
    // The set-up of the shelf's own camera button: the targets of every downloaded book.
    static constexpr const char* kEveryBookTracker = "AR_Object_All";

protected:
    void start() override;
};
