// Checked reading of script text.
#include "game/shell/ScriptTokenizer.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace ScriptText {

namespace {

bool IsBlankTabNewline(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

locale_t CLocale()
{
    static locale_t s_kLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_kLocale;
}

} // namespace

std::string_view TrimValue(std::string_view kText)
{
    while (!kText.empty() && IsBlankTabNewline(kText.front()))
        kText.remove_prefix(1);
    while (!kText.empty() && IsBlankTabNewline(kText.back()))
        kText.remove_suffix(1);
    return kText;
}

std::string_view TrimBlanks(std::string_view kText)
{
    while (!kText.empty() && kText.front() == ' ')
        kText.remove_prefix(1);
    while (!kText.empty() && kText.back() == ' ')
        kText.remove_suffix(1);
    return kText;
}

Line SplitLine(std::string_view kLine)
{
    Line kResult;
    std::size_t uiStart = 0;
    while (uiStart < kLine.size() && (kLine[uiStart] == ' ' || kLine[uiStart] == '\t'))
        ++uiStart;
    if (uiStart >= kLine.size() || kLine[uiStart] == '\n')
        return kResult;
    char cFirst = kLine[uiStart];
    if (cFirst == ';' || cFirst == '{')
        return kResult;
    if (cFirst == '}') {
        kResult.m_eKind = LineKind::END_BLOCK;
        return kResult;
    }
    std::size_t uiEnd = uiStart;
    while (uiEnd < kLine.size() && !IsBlankTabNewline(kLine[uiEnd]))
        ++uiEnd;
    kResult.m_eKind = LineKind::PROPERTY;
    kResult.m_kKeyword = kLine.substr(uiStart, uiEnd - uiStart);
    kResult.m_kValue = TrimValue(kLine.substr(uiEnd));
    return kResult;
}

double Atof(std::string_view kText)
{
    std::string kCopy(kText);
    locale_t kLocale = CLocale();
    if (kLocale == static_cast<locale_t>(0)) {
        double dValue = 0.0;
        std::size_t uiStart = 0;
        while (uiStart < kCopy.size() && IsCSpace(kCopy[uiStart]))
            ++uiStart;
        if (uiStart < kCopy.size() && kCopy[uiStart] == '+')
            ++uiStart;
        std::from_chars(kCopy.data() + uiStart, kCopy.data() + kCopy.size(), dValue);
        return dValue;
    }
    return strtod_l(kCopy.c_str(), nullptr, kLocale);
}

bool ParseLeadingInt(std::string_view kText, long long& llValue)
{
    std::size_t i = 0;
    while (i < kText.size() && IsCSpace(kText[i]))
        ++i;
    bool bNegative = false;
    if (i < kText.size() && (kText[i] == '+' || kText[i] == '-')) {
        bNegative = kText[i] == '-';
        ++i;
    }
    long long llMagnitude = 0;
    bool bDigits = false;
    for (; i < kText.size() && kText[i] >= '0' && kText[i] <= '9'; ++i) {
        bDigits = true;
        if (llMagnitude <= static_cast<long long>(INT_MAX) + 1)
            llMagnitude = llMagnitude * 10 + (kText[i] - '0');
    }
    llValue = bNegative ? -llMagnitude : llMagnitude;
    return bDigits;
}

int Atoi(std::string_view kText)
{
    long long llValue = 0;
    ParseLeadingInt(kText, llValue);
    if (llValue > INT_MAX)
        return INT_MAX;
    if (llValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(llValue);
}

bool SplitVector(std::string_view kText, int iCount, std::string_view* pkComponents)
{
    std::size_t uiOpen = kText.find('<');
    std::size_t uiClose = kText.rfind('>');
    if (uiOpen == std::string_view::npos || uiClose == std::string_view::npos || iCount < 1)
        return false;
    std::size_t uiStart = uiOpen + 1;
    for (int i = 0; i < iCount - 1; ++i) {
        std::size_t uiComma = kText.find(',', uiStart);
        if (uiComma == std::string_view::npos || uiComma > uiClose)
            return false;
        pkComponents[i] = kText.substr(uiStart, uiComma - uiStart);
        uiStart = uiComma + 1;
    }
    if (uiClose < uiStart)
        return false;
    pkComponents[iCount - 1] = kText.substr(uiStart, uiClose - uiStart);
    return true;
}

bool ListBody(std::string_view kText, std::string_view& kBody)
{
    std::size_t uiOpen = kText.find('(');
    std::size_t uiClose = kText.rfind(')');
    if (uiOpen == std::string_view::npos || uiClose == std::string_view::npos ||
        uiClose < uiOpen)
        return false;
    kBody = kText.substr(uiOpen + 1, uiClose - uiOpen - 1);
    return true;
}

std::vector<std::string_view> SplitListElements(std::string_view kBody)
{
    std::vector<std::string_view> kElements;
    if (kBody.empty())
        return kElements;
    std::size_t uiStart = 0;
    for (;;) {
        std::size_t uiComma = kBody.find(',', uiStart);
        if (uiComma == std::string_view::npos) {
            kElements.push_back(kBody.substr(uiStart));
            break;
        }
        kElements.push_back(kBody.substr(uiStart, uiComma - uiStart));
        uiStart = uiComma + 1;
    }
    return kElements;
}

bool NextVectorElement(std::string_view kBody, std::size_t& uiPos, std::string_view& kElement)
{
    if (uiPos >= kBody.size())
        return false;
    std::size_t uiOpen = kBody.find('<', uiPos);
    if (uiOpen == std::string_view::npos)
        return false;
    std::size_t uiClose = kBody.find('>', uiOpen);
    if (uiClose == std::string_view::npos) {
        // An unclosed vector runs to the end of the list and fails there.
        kElement = kBody.substr(uiOpen);
        uiPos = kBody.size();
        return true;
    }
    kElement = kBody.substr(uiOpen, uiClose - uiOpen + 1);
    uiPos = uiClose + 1;
    return true;
}

std::string FormatFloat(float fValue)
{
    char acBuffer[400];
    auto kResult = std::to_chars(acBuffer, acBuffer + sizeof(acBuffer),
                                 static_cast<double>(fValue), std::chars_format::fixed, 6);
    if (kResult.ec != std::errc())
        return "0.000000";
    return std::string(acBuffer, kResult.ptr);
}

std::string FormatInt(int iValue)
{
    char acBuffer[16];
    auto kResult = std::to_chars(acBuffer, acBuffer + sizeof(acBuffer), iValue);
    return std::string(acBuffer, kResult.ptr);
}

bool Substitute(std::string& kValue, bool bLenient, VariableLookup pfnLookup)
{
    int iReplacements = 0;
    for (;;) {
        std::size_t uiOpen = kValue.find("%[");
        if (uiOpen == std::string::npos)
            return true;
        std::size_t uiClose = kValue.find(']', uiOpen + 2);
        if (uiClose == std::string::npos)
            return true;
        if (++iReplacements > MAX_SUBSTITUTIONS)
            return false;
        std::string_view kName(kValue.data() + uiOpen + 2, uiClose - uiOpen - 2);
        std::string kText;
        LookupResult eResult = pfnLookup ? pfnLookup(kName, kText) : LookupResult::MISSING;
        if (eResult != LookupResult::FOUND) {
            if (!bLenient)
                return false;
            kText.clear();
        }
        kValue.replace(uiOpen, uiClose - uiOpen + 1, kText);
    }
}

} // namespace ScriptText
