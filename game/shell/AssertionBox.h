// The assertion message box: OK to go on, Cancel to end the program.
#pragma once

#include <cstddef>
#include <string>

// Caption of the assertion box.
constexpr const char* ASSERTION_BOX_CAPTION = "GentleAssert Alert";
// Longest reason text shown; a longer one is cut.
constexpr std::size_t ASSERTION_REASON_MAX = 1024;

// The text of the assertion box for the program path, file, line, expression and reason
// (a null or empty reason shows "none provided").
std::string FormatAssertionText(const char* pcProgram, const char* pcFile, int iLine,
                                const char* pcExpression, const char* pcReason);

// Shows the OK/Cancel box (Cancel the default, warning icon) and answers the button
// (IDOK or IDCANCEL). The caller ends the program on Cancel (abort, exit code 3).
int ShowAssertionBox(const char* pcExpression, const char* pcReason, int iLine,
                     const char* pcFile);
