#include "app/ar/Tracker_Matching.h"

namespace {

Tracker_Matching::Table buildNames() {
    // The content kind of each book's five pages; "3D" marks the page with a model.
    const char* kinds[10][5] = {
        {"2D", "2D", "2D", "3D", "2D"}, {"2D", "2D", "3D", "2D", "2D"}, {"2D", "2D", "2D", "2D", "3D"}, {"2D", "2D", "2D", "2D", "3D"},
        {"2D", "2D", "2D", "2D", "3D"}, {"2D", "2D", "2D", "2D", "3D"}, {"2D", "2D", "3D", "2D", "2D"}, {"2D", "2D", "2D", "2D", "3D"},
        {"2D", "2D", "2D", "2D", "3D"}, {"2D", "2D", "2D", "3D", "2D"},
    };
    Tracker_Matching::Table table;
    table[0];
    for (int book = 1; book <= 10; ++book)
        for (int page = 1; page <= 5; ++page)
            table[book][page - 1] = "qel_0" + std::to_string(30 + book) + "_0" + std::to_string(page) + "_" + kinds[book - 1][page - 1];
    table[1][5] = table[1][3];
    return table;
}

}  // namespace

Tracker_Matching::Tracker_Matching() : trackerDataDic(names()) {}

const Tracker_Matching::Table& Tracker_Matching::names() {
    static const Table table = buildNames();
    return table;
}

std::string Tracker_Matching::GetTrackerName(int bookNum, int idNum) const {
    auto row = trackerDataDic.find(bookNum);
    if (row == trackerDataDic.end()) return {};
    auto name = row->second.find(idNum);
    return name == row->second.end() ? std::string() : name->second;
}
