// The numbered string table.
#include "game/shell/StringTable.h"

#include <functional>

#include "game/shell/ScriptTokenizer.h"

namespace {

bool IsBlankTabNewline(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Each two-character sequence backslash-n becomes a line break.
std::string ExpandLineBreaks(std::string_view kText)
{
    std::string kResult;
    kResult.reserve(kText.size());
    for (std::size_t i = 0; i < kText.size(); ++i) {
        if (kText[i] == '\\' && i + 1 < kText.size() && kText[i + 1] == 'n') {
            kResult += '\n';
            ++i;
        } else {
            kResult += kText[i];
        }
    }
    return kResult;
}

} // namespace

bool StringTable::Load(const char* pcPath)
{
    m_kEntries.clear();
    if (m_kReader.Open(pcPath) != 0)
        return false;
    std::string kLine;
    while (m_kReader.ReadLine(kLine) == 0) {
        if (m_kReader.WasLineCut())
            continue;
        std::size_t uiComma = kLine.find(',');
        if (uiComma == std::string::npos || uiComma == 0)
            continue;
        long long llIndex = 0;
        if (!ScriptText::ParseLeadingInt(std::string_view(kLine).substr(0, uiComma), llIndex))
            continue;
        if (llIndex < 0 || llIndex > MAX_INDEX)
            continue;
        std::string_view kText = std::string_view(kLine).substr(uiComma + 1);
        while (!kText.empty() && IsBlankTabNewline(kText.back()))
            kText.remove_suffix(1);
        std::size_t uiIndex = static_cast<std::size_t>(llIndex);
        if (uiIndex >= m_kEntries.size())
            m_kEntries.resize(uiIndex + 1);
        m_kEntries[uiIndex] = ExpandLineBreaks(kText);
    }
    m_kReader.Close();
    return true;
}

const char* StringTable::GetText(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount())
        return "";
    return m_kEntries[static_cast<std::size_t>(iIndex)].c_str();
}

StringTable& StringTable::GetInstance()
{
    static StringTable s_kTable;
    return s_kTable;
}

namespace {

std::function<void(int)>& MissingTextObserver()
{
    static std::function<void(int)> s_kObserver;
    return s_kObserver;
}

}  // namespace

void SetMissingTextObserver(std::function<void(int)> kObserver)
{
    MissingTextObserver() = std::move(kObserver);
}

const char* GetLocalText(int iIndex)
{
    const char* pcText = StringTable::GetInstance().GetText(iIndex);
    if (!*pcText && MissingTextObserver())
        MissingTextObserver()(iIndex);
    return pcText;
}

std::string GetLocalString(int iIndex)
{
    return GetLocalText(iIndex);
}
