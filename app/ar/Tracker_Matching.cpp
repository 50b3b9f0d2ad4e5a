/*
 * Looks up page names by book and target in its own table; find keeps a miss from adding rows.
 */
#include "app/ar/Tracker_Matching.h"

Tracker_Matching::Tracker_Matching() : trackerDataDic(PageNames::table()) {}

std::string Tracker_Matching::GetTrackerName(int bookNum, int idNum) const {
    auto row = trackerDataDic.find(bookNum);
    if (row == trackerDataDic.end()) return {};
    auto name = row->second.find(idNum);
    return name == row->second.end() ? std::string() : name->second;
}
