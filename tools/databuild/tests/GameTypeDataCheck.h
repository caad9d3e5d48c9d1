// The game types' data files in the data set: the general settings, the class thresholds
// and the menu scripts whose screens and controls the game types name.
#pragma once

#include "tools/databuild/tests/DataSetSupport.h"

#include <string>

namespace dataset {

// bKnown false: the file is none of these (the result is then meaningless).
FileCheck CheckGameTypeFile(const std::string& kPath, const std::string& kLowerName, bool& bKnown);

} // namespace dataset
