#pragma once

#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace engine {

// Opens nothing; keeps the links it was handed, for tests and headless runs.
class RecordingUrlOpener : public UrlOpener {
public:
    void open(const std::string& url, Log&) override { opened_.push_back(url); }
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

}  // namespace engine
