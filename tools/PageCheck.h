#pragma once

#include <string>

#include "tools/DoctorFinding.h"

// A printed page as the camera will find it: the tracker's own training and rating of its
// picture, a heat map of where its features are drawn over it, and advice for the parts of
// the page where they are too few.
class PageCheck {
public:
    // A page picture (PNG or JPEG) at `path`, named `name` in what is said of it.
    static DoctorFinding examine(const std::string& path, const std::string& name);
};
