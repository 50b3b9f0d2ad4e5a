#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/DoctorFinding.h"

// What the content doctor found, written for the publisher: a line or a few for each thing
// as text, and an HTML page (index.html) with each page's heat map (a PNG beside it) next to
// its score and advice.
class DoctorReport {
public:
    static void writeText(const std::vector<DoctorFinding>& findings, std::ostream& out);
    // False, with the reason, when the folder or a file in it cannot be written.
    [[nodiscard]] static bool writeHtml(const std::vector<DoctorFinding>& findings, const std::string& folder, std::string& why);
};
