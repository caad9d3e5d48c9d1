// The assertion message box.
#include "game/shell/AssertionBox.h"

#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

std::string FormatAssertionText(const char* pcProgram, const char* pcFile, int iLine,
                                const char* pcExpression, const char* pcReason)
{
    std::string kReason = (pcReason && *pcReason) ? pcReason : "none provided";
    if (kReason.size() > ASSERTION_REASON_MAX)
        kReason.resize(ASSERTION_REASON_MAX);
    std::string kText = "Assertion Failed ! \n\nProgram : ";
    kText += pcProgram ? pcProgram : "<unknown application>";
    kText += "\nFile : ";
    kText += pcFile ? pcFile : "";
    kText += "\nLine : ";
    kText += std::to_string(iLine);
    kText += "\nExpression : ";
    kText += pcExpression ? pcExpression : "";
    kText += "\n\nReason : ";
    kText += kReason;
    kText += "\n\n(Press OK to try to ignore the problem, Cancel to abort program)";
    return kText;
}

int ShowAssertionBox(const char* pcExpression, const char* pcReason, int iLine,
                     const char* pcFile)
{
    char acProgram[MAX_PATH + 1] = {};
    DWORD uiLength = GetModuleFileNameA(nullptr, acProgram, MAX_PATH);
    const char* pcProgram = uiLength > 0 ? acProgram : "<unknown application>";
    std::string kText = FormatAssertionText(pcProgram, pcFile, iLine, pcExpression, pcReason);
    return MessageBoxA(nullptr, kText.c_str(), ASSERTION_BOX_CAPTION,
                       MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
}
