// Option selectors, radio groups, list pairs and the graphics options page.
#include "game/gui/OptionWidgets.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "game/gui/BMPFont.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/StringTable.h"

namespace {

constexpr float BOUND_TOLERANCE = 0.00001f;

std::string Limited(const std::string& kText)
{
    return kText.size() > OPTION_TEXT_LIMIT ? kText.substr(0, OPTION_TEXT_LIMIT) : kText;
}

// trunc(f) for any float: not-a-number gives 0 and the int range holds the rest.
int Truncated(float f)
{
    if (std::isnan(f))
        return 0;
    if (f >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (f <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(f);
}

}  // namespace

bool SetControlText(const std::string& kControl, const std::string& kText)
{
    Anything* pkObject = FindMenuObject(kControl);
    if (auto* pkText = dynamic_cast<FastFont*>(pkObject)) {
        pkText->SetText(kText.c_str());
        return true;
    }
    if (auto* pkBitmap = dynamic_cast<BMPFont*>(pkObject)) {
        pkBitmap->ChangeText(kText.c_str());
        return true;
    }
    return false;
}

// --- COptionSelector.

void COptionSelector::Reset()
{
    m_kLabels.clear();
    m_kChange = nullptr;
    m_kTransform = nullptr;
}

void COptionSelector::AddLabel(const std::string& kLabel)
{
    // A selector given labels chooses among them, whatever number it stepped before (the
    // career's selectors serve the adjustments' numbers and the shop's kinds in turn).
    m_iMode = MODE_LABELS;
    m_kLabels.push_back(Limited(kLabel));
}

void COptionSelector::Show(const std::string& kText)
{
    m_kShown = kText;
    if (!m_kElement.empty())
        SetControlText(m_kElement, kText);
}

void COptionSelector::ShowLabel(int iIndex)
{
    const std::string& kLabel = m_kLabels[static_cast<size_t>(iIndex)];
    Show(kLabel);
    m_fValue = static_cast<float>(iIndex);
    if (m_kChange)
        m_kChange(kLabel, m_fValue);
}

void COptionSelector::Attach(const std::string& kElement, int iIndex, int iInitial, bool bNotify)
{
    if (!kElement.empty())
        m_kElement = Limited(kElement);
    // A label that does not exist is not shown: the call changes nothing else.
    if (!kElement.empty() && (iIndex < 0 || iIndex >= GetLabelCount()))
        return;
    if (iIndex >= 0)
        m_fValue = static_cast<float>(iIndex);
    if (!kElement.empty()) {
        const std::string& kLabel = m_kLabels[static_cast<size_t>(iIndex)];
        Show(kLabel);
        m_fValue = static_cast<float>(iIndex);
        if (bNotify && m_kChange)
            m_kChange(kLabel, m_fValue);
    }
    m_fInitial = static_cast<float>(iInitial);
}

void COptionSelector::SetNumeric(const std::string& kElement, float fValue, float fInitial, float fStep,
                                 float fMinimum, float fMaximum, const std::string& kUnit, bool bClearTransform,
                                 bool bNotify)
{
    m_kChange = nullptr;
    if (bClearTransform)
        m_kTransform = nullptr;
    m_iMode = MODE_NUMBER;
    m_bOneDecimal = false;
    if (!kElement.empty())
        m_kElement = Limited(kElement);
    m_fInitial = fInitial;
    m_fStep = fStep;
    m_fMinimum = fMinimum;
    m_fMaximum = fMaximum;
    m_kUnit = Limited(kUnit);
    ShowValue(fValue, bNotify);
}

void COptionSelector::SetSplitMode()
{
    m_iMode = MODE_SPLIT;
    ShowValue(m_fValue, false);
}

void COptionSelector::SetOneDecimal()
{
    m_bOneDecimal = true;
    ShowValue(m_fValue, false);
}

void COptionSelector::ShowValue(float fValue, bool bNotify)
{
    const float fShown = m_kTransform ? m_kTransform(fValue) : fValue;
    char acText[3 * OPTION_TEXT_LIMIT];
    if (m_bOneDecimal) {
        if (m_iMode == MODE_SPLIT)
            std::snprintf(acText, sizeof acText, "%3.1f/%-3.1f%s", static_cast<double>(fValue),
                          static_cast<double>(100.0f - fShown), m_kUnit.c_str());
        else
            std::snprintf(acText, sizeof acText, "%.1f%s", static_cast<double>(fShown), m_kUnit.c_str());
    } else if (m_iMode == MODE_SPLIT) {
        std::snprintf(acText, sizeof acText, "%3d/%-3d%s", Truncated(fValue), Truncated(100.0f - fShown),
                      m_kUnit.c_str());
    } else {
        std::snprintf(acText, sizeof acText, "%d%s", Truncated(fShown), m_kUnit.c_str());
    }
    Show(acText);
    m_fValue = fValue;
    if (bNotify && m_kChange)
        m_kChange(m_kShown, fValue);
}

void COptionSelector::Step(bool bForward, bool bSwapped)
{
    // A split value steps the other way: its left number grows when the player steps back.
    if (m_iMode == MODE_SPLIT && !bSwapped) {
        Step(!bForward, true);
        return;
    }
    if (m_iMode == MODE_NUMBER || m_iMode == MODE_SPLIT) {
        float fValue = bForward ? m_fValue + m_fStep : m_fValue - m_fStep;
        if (bForward && fValue - m_fMaximum > BOUND_TOLERANCE)
            fValue = m_bClamp ? m_fMaximum : m_fMinimum;
        else if (!bForward && fValue - m_fMinimum < -BOUND_TOLERANCE)
            fValue = m_bClamp ? m_fMinimum : m_fMaximum;
        ShowValue(fValue, true);
        return;
    }
    const int iCount = GetLabelCount();
    if (iCount == 0)
        return;
    int iIndex = Truncated(m_fValue) + (bForward ? 1 : -1);
    if (iIndex < 0)
        iIndex = iCount - 1;
    else if (iIndex >= iCount)
        iIndex = 0;
    ShowLabel(iIndex);
}

void COptionSelector::ShowInitial()
{
    if (m_iMode != MODE_LABELS) {
        ShowValue(m_fInitial, true);
        return;
    }
    const int iIndex = Truncated(m_fInitial);
    if (iIndex >= 0 && iIndex < GetLabelCount())
        ShowLabel(iIndex);
}

// --- CRadioGroup.

namespace {

void SetHighlight(const std::string& kButton, bool bOn)
{
    if (auto* pkControl = FindMenuControl<BaseGUI>(kButton))
        pkControl->SetOver(bOn);
}

}  // namespace

void CRadioGroup::Reset()
{
    m_kButtons.clear();
    m_iSelected = -1;
}

void CRadioGroup::AddButton(const std::string& kButton)
{
    m_kButtons.push_back(Limited(kButton));
    if (m_kButtons.size() == 1)
        m_iSelected = 0;
}

void CRadioGroup::Select(int iIndex)
{
    if (m_iSelected >= 0 && m_iSelected < GetButtonCount())
        SetHighlight(m_kButtons[static_cast<size_t>(m_iSelected)], false);
    m_iSelected = iIndex;
}

void CRadioGroup::Refresh(bool bClearOthers)
{
    for (int i = 0; i < GetButtonCount(); ++i) {
        if (i == m_iSelected)
            SetHighlight(m_kButtons[static_cast<size_t>(i)], true);
        else if (bClearOthers)
            SetHighlight(m_kButtons[static_cast<size_t>(i)], false);
    }
}

// --- CListPair.

void CListPair::Attach(const std::string& kFirst, const std::string& kSecond)
{
    m_kFirst = Limited(kFirst);
    m_kSecond = Limited(kSecond);
    m_bFirstOwns = false;
}

void CListPair::SwitchFocus()
{
    auto* pkFirst = FindMenuControl<List>(m_kFirst);
    auto* pkSecond = FindMenuControl<List>(m_kSecond);
    if (!pkFirst || !pkSecond)
        return;
    if (m_bFirstOwns && pkSecond->GetSelectedIndex() >= 0) {
        m_bFirstOwns = false;
        pkFirst->SetAllSelected(false);
    } else if (!m_bFirstOwns && pkFirst->GetSelectedIndex() >= 0) {
        m_bFirstOwns = true;
        pkSecond->SetAllSelected(false);
    }
}

int CListPair::GetSecondSelection() const
{
    if (m_bFirstOwns)
        return 0;
    auto* pkSecond = FindMenuControl<List>(m_kSecond);
    return (pkSecond ? pkSecond->GetSelectedIndex() : -1) + 1;
}

int CListPair::GetSecondRowCount() const
{
    auto* pkSecond = FindMenuControl<List>(m_kSecond);
    return (pkSecond ? pkSecond->GetRowCount() : 0) + 1;
}

void CListPair::Clear()
{
    for (const std::string& kName : {m_kFirst, m_kSecond})
        if (auto* pkList = FindMenuControl<List>(kName))
            pkList->Clear();
    m_bFirstOwns = false;
    m_bRowWritten = false;
}

void CListPair::SelectFirstRow(bool bSecond)
{
    if (auto* pkList = FindMenuControl<List>(bSecond ? m_kSecond : m_kFirst))
        pkList->SelectRow(0);
}

void CListPair::AddRow(const std::string& kText)
{
    AddListRow(m_bRowWritten ? m_kSecond : m_kFirst, kText, 0);
    m_bRowWritten = true;
}

void CListPairWriter::AddRow(const std::string& kText)
{
    AddListRow(m_bWritten ? m_rkPair.GetSecondName() : m_rkPair.GetFirstName(), kText, 0);
    m_bWritten = true;
}

// --- Count texts and pressed buttons.

void SetCountText(const std::string& kControl, int iCount)
{
    SetControlText(kControl, std::to_string(iCount) + " " + GetLocalString(iCount == 1 ? 435 : 434));
}

void SetOptionButtonPressed(const std::string& kControl, const std::string& kMarker, bool bPressed)
{
    auto* pkControl = FindMenuControl<BaseGUI>(kControl);
    if (!pkControl)
        return;
    pkControl->SetSelected(bPressed);
    if (!bPressed)
        return;
    if (auto* pkMarker = FindMenuControl<BaseGUI>(kMarker))
        pkMarker->SetPosition(pkMarker->GetX(), pkControl->GetY() - 0.007f, pkMarker->GetZ());
}

// --- The graphics options page.

namespace {

struct PageEntry {
    const char* m_pcSetting;
    const char* m_pcElement;
    std::vector<int> m_kLabels;
    bool m_bBoolean;
};

const PageEntry PAGE[CGraphicsOptionsPage::SELECTOR_COUNT] = {
    {"Render.KartResolution", "resolution_karts", {54, 53, 52}, false},
    {"Render.Trilerp", "option_trilerp", {51, 50}, true},
    {"Render.LensFlareEffect", "LENS_FLARE_EFFECT", {51, 50}, true},
    {"Render.KartReflection", "KART_REFLECTION", {51, 50}, true},
    {"Render.KartShading", "KART_SHADING", {51, 50}, true},
    {"Render.ParticleEffect", "PARTICLE_EFFECT", {51, 50}, true},
    {"Render.Multitexture", "MULTITEXTURE", {51, 50}, true},
    {"MeasurementSystem", "MEASUREMENT", {55, 56}, false},
};

// The setting's value as a label index (a boolean counts 0 or 1); false when it is absent.
bool ReadSetting(const char* pcName, int& riValue)
{
    ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty(pcName);
    if (!pkSetting)
        return false;
    std::string kText;
    if (!pkSetting->GetVariableText(kText))
        return false;
    char* pcEnd = nullptr;
    const long lValue = std::strtol(kText.c_str(), &pcEnd, 10);
    riValue = lValue < INT_MIN || lValue > INT_MAX ? -1 : static_cast<int>(lValue);
    return true;
}

void WriteSetting(const char* pcName, bool bBoolean, float fValue)
{
    ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty(pcName);
    if (!pkSetting)
        return;
    if (bBoolean)
        pkSetting->SetBool(fValue != 0.0f);
    else
        pkSetting->SetInt(Truncated(fValue));
}

std::unique_ptr<CGraphicsOptionsPage>& PageHolder()
{
    static std::unique_ptr<CGraphicsOptionsPage> s_pkPage;
    return s_pkPage;
}

}  // namespace

void CGraphicsOptionsPage::Initialise()
{
    for (int i = 0; i < SELECTOR_COUNT; ++i) {
        const PageEntry& kEntry = PAGE[i];
        COptionSelector& rkSelector = m_akSelectors[i];
        rkSelector.Reset();
        for (int iString : kEntry.m_kLabels)
            rkSelector.AddLabel(GetLocalString(iString));
        const char* pcSetting = kEntry.m_pcSetting;
        const bool bBoolean = kEntry.m_bBoolean;
        rkSelector.SetChangeCallback(
            [pcSetting, bBoolean](const std::string&, float fValue) { WriteSetting(pcSetting, bBoolean, fValue); });
        int iValue = 0;
        ReadSetting(pcSetting, iValue);
        // A value the labels do not offer (an edited settings file) is put back to the first.
        if (iValue < 0 || iValue >= static_cast<int>(kEntry.m_kLabels.size())) {
            iValue = 0;
            WriteSetting(pcSetting, bBoolean, 0.0f);
        }
        rkSelector.Attach(kEntry.m_pcElement, iValue, 0, true);
    }
}

CGraphicsOptionsPage& GetGraphicsOptionsPage()
{
    std::unique_ptr<CGraphicsOptionsPage>& rpkPage = PageHolder();
    if (!rpkPage)
        rpkPage = std::make_unique<CGraphicsOptionsPage>();
    return *rpkPage;
}

void ReleaseGraphicsOptionsPage()
{
    PageHolder().reset();
}
