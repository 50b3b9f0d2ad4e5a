#pragma once

#include <string>
#include <vector>

#include "engine/platform/Permissions.h"

namespace testing_support {

// A permission receiver that writes down every answer as "granted|denied|forever NAME".
class RecordingAnswers : public engine::PermissionCallbacks {
public:
    std::vector<std::string> got;
    void onPermissionGranted(const std::string& p) override { got.push_back("granted " + p); }
    void onPermissionDenied(const std::string& p) override { got.push_back("denied " + p); }
    void onPermissionDeniedAndDontAskAgain(const std::string& p) override { got.push_back("forever " + p); }
};

}  // namespace testing_support
