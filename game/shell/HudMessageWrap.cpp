// The HUD message word wrap.
#include "game/shell/HudMessageWrap.h"

#include <cmath>
#include <sstream>

std::string WrapHudMessage(const std::string& kText) {
    const size_t uiLength = kText.size();
    // An empty text (missing strings and an empty name) still has one row.
    size_t uiLines = static_cast<size_t>(std::ceil(static_cast<double>(uiLength) * 0.04));
    if (uiLines < 1) uiLines = 1;
    const size_t uiWidth = uiLength / uiLines;

    std::string kResult;
    size_t uiRowLength = 0;
    size_t uiAt = 0;
    bool bFirst = true;
    while (uiAt < uiLength) {
        const size_t uiStart = kText.find_first_not_of(" \t\n", uiAt);
        if (uiStart == std::string::npos) break;
        size_t uiEnd = kText.find_first_of(" \t\n", uiStart);
        if (uiEnd == std::string::npos) uiEnd = uiLength;
        const std::string kWord = kText.substr(uiStart, uiEnd - uiStart);
        uiAt = uiEnd;
        if (bFirst) {
            kResult = kWord;
            uiRowLength = kWord.size();
            bFirst = false;
        } else if (uiRowLength + kWord.size() > uiWidth + 1) {
            kResult += "|" + kWord;
            uiRowLength = kWord.size();
        } else {
            kResult += " " + kWord;
            uiRowLength += 1 + kWord.size();
        }
    }
    return kResult;
}
