// Reports of data files that could not be loaded: one line "LOAD ERROR: <file>: <why>" on
// the debug output for each file, however often the game asks for it, until the reports
// are forgotten (each race load starts afresh).
#pragma once

#include <string>

void ReportLoadFailure(const std::string& kFile, const std::string& kWhy);
void ForgetLoadFailures();
