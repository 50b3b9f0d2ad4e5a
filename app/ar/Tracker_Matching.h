#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"

// The names of the printed page pictures ("qel_031_01_2D": product, book code 30 + book,
// page, content kind), by book and by target number in that book's tracking set-up.
class Tracker_Matching : public engine::Component {
public:
    using Table = std::map<int, std::map<int, std::string>>;

    Tracker_Matching();
    Table trackerDataDic;

    // The name of that book's target; empty when the table has none.
    std::string GetTrackerName(int bookNum, int idNum) const;

    // The table as built: books 1 to 10, five pages each, book 1 with a sixth target (the
    // books' sample page picture) named as its fourth page; book 0 has an empty row.
    static const Table& names();
};
