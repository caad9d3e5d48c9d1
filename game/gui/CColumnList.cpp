// CColumnList: the message stack and the layout of the newest message.
#include "game/gui/CColumnList.h"

#include <algorithm>

#include "game/gui/FastFont.h"

CColumnList::CColumnList() = default;

CColumnList::~CColumnList()
{
    DeleteRows();
}

bool CColumnList::IsKindOf(std::string_view kClassName) const
{
    return Control::IsKindOf(kClassName);
}

void CColumnList::OnLoaded()
{
    Control::OnLoaded();
    m_kRows.reserve(MAX_ROWS);
    m_kMessages.reserve(MAX_ROWS);
}

void CColumnList::DeleteRows()
{
    for (auto& pkRow : m_kRows)
        pkRow->Hide();
    m_kRows.clear();
}

void CColumnList::Push(const std::string& kText, bool bTimed)
{
    m_bRowsShown = false;
    m_kMessages.insert(m_kMessages.begin(), Entry{bTimed, kText + "|"});
    SetRows();
}

void CColumnList::SetRows()
{
    const int iFields = m_kMessages.empty()
                            ? 0
                            : static_cast<int>(std::count(m_kMessages.front().m_kText.begin(),
                                                          m_kMessages.front().m_kText.end(), '|'));
    DeleteRows();
    float fY = FIRST_ROW_Y + ROW_STEP * static_cast<float>(iFields / 2);
    if (fY < 0.0f)
        fY = 0.0f;
    const NiRgba kInitial{0.0f, 0.0f, 0.95f, 0.7f};
    const NiRgba kOther{0.0f, 0.0f, 0.0f, 0.7f};
    for (int i = 0; i < iFields && i < MAX_ROWS; ++i) {
        auto pkRow = std::make_unique<FastFont>(GetField(i).c_str(), 0.6f, kInitial, kOther, kOther, 0);
        pkRow->DisableDepthTest();
        pkRow->RunLoadedHook();
        const float fWidth = pkRow->GetTextWidth();
        const float fX = m_iMode == ALIGN_CENTRE ? (1.0f - fWidth) / 2.0f : m_iMode == ALIGN_RIGHT ? 1.0f - fWidth : 0.0f;
        pkRow->SetPosition(fX, fY, ROW_Z);
        pkRow->Show();
        m_kRows.push_back(std::move(pkRow));
        m_bRowsShown = true;
        fY -= ROW_STEP;
    }
}

std::string CColumnList::GetField(int iIndex) const
{
    if (m_kMessages.empty() || iIndex < 0)
        return {};
    const std::string& kText = m_kMessages.front().m_kText;
    size_t uiStart = 0;
    for (int i = 0; i < iIndex; ++i) {
        const size_t uiBar = kText.find('|', uiStart);
        if (uiBar == std::string::npos)
            return {};
        uiStart = uiBar + 1;
    }
    const size_t uiEnd = kText.find('|', uiStart);
    if (uiEnd == std::string::npos)
        return {};
    return kText.substr(uiStart, uiEnd - uiStart);
}

void CColumnList::RemoveFirst()
{
    if (!m_kRows.empty()) {
        DeleteRows();
        if (!m_kMessages.empty())
            m_kMessages.erase(m_kMessages.begin());
    }
    if (!m_kMessages.empty())
        SetRows();
}

void CColumnList::RemoveFirstTimed()
{
    auto it = std::find_if(m_kMessages.begin(), m_kMessages.end(), [](const Entry& e) { return e.m_bTimed; });
    if (it != m_kMessages.end())
        m_kMessages.erase(it);
    SetRows();
}

void CColumnList::RemoveText(const std::string& kText)
{
    const std::string kWanted = kText + "|";
    if (!m_kRows.empty()) {
        DeleteRows();
        std::erase_if(m_kMessages, [&](const Entry& e) {
            const size_t uiEnd = e.m_kText.find_last_not_of(' ');
            return uiEnd != std::string::npos && e.m_kText.compare(0, uiEnd + 1, kWanted) == 0 &&
                   uiEnd + 1 == kWanted.size();
        });
    }
    if (!m_kMessages.empty())
        SetRows();
}

void CColumnList::Show()
{
    Control::Show();
    for (auto& pkRow : m_kRows)
        pkRow->Show();
}

void CColumnList::Hide()
{
    Control::Hide();
    for (auto& pkRow : m_kRows)
        pkRow->Hide();
}
