#pragma once

#include <map>
#include <string>

#include "app/pages/PageNames.h"
#include "engine/core/Component.h"

// The names of the printed page pictures by book and by target number in that book's
// tracking set-up, as the recognition handling looks them up (the table of PageNames).
class Tracker_Matching : public engine::Component {
public:
    using Table = PageNames::Table;

    Tracker_Matching();
    Table trackerDataDic;

    // The name of that book's target; empty when the table has none.
    std::string GetTrackerName(int bookNum, int idNum) const;
};
