// Checks of the menu driver's scripts in the data set: each screen loads through the menu
// driver with the real menu classes, has the containers and controls the program names
// (of the class it uses them as), and every file it names exists.
#pragma once

#include "tools/databuild/tests/DataSetSupport.h"

#include <string>
#include <vector>

namespace dataset {

// bKnown false: the file is none of these scripts (the result is then meaningless).
FileCheck CheckMenuDriverScript(const std::string& kPath, const std::string& kLowerName, bool& bKnown);

// Every request number (request_type, state_manager) and screen number (current_menu) a
// menu script uses is one the program's tables answer.
FileCheck CheckMenuNumbers(const std::string& kPath);

// The request numbers a press of the menu button sends, in their order (the script loaded
// through the menu driver from data/scripts/); empty without such a button.
std::vector<int> MenuButtonRequests(const std::string& kScript, const std::string& kContainer,
                                    const std::string& kButton);

} // namespace dataset
