#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

// The data of a simpler download screen, set in its layout: per book, whether it is
// downloaded, its version and its web path.
class Data_Controll : public engine::Component {
public:
    std::vector<bool> bookDownLoad;
    std::vector<int> bookVersion;
    std::vector<std::string> bundleWebPath;
};
