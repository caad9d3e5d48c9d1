// The recording menus: a log of calls and named controls kept as plain records.
#include "game/shell/CRecordingMenuServices.h"

#include "game/shell/StringTable.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Number(float fValue)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%g", fValue);
    return acText;
}

std::string Flag(bool bOn)
{
    return bOn ? "1" : "0";
}

} // namespace

// What a lookup hands out: one object per control, forwarding to its record.
class CRecordingMenuServices::Handle {
public:
    Handle(CRecordingMenuServices& kOwner, Control& kControl) : m_kOwner(kOwner), m_kControl(kControl) {}
    virtual ~Handle() = default;

protected:
    void Log(const std::string& kOperation, const std::string& kArguments = "")
    {
        m_kOwner.Log(kOperation + "(" + m_kControl.kName + (kArguments.empty() ? "" : ", " + kArguments) + ")");
    }

    CRecordingMenuServices& m_kOwner;
    Control& m_kControl;
};

namespace {

template <class Interface>
class ControlHandle : public CRecordingMenuServices::Handle, public Interface {
public:
    using CRecordingMenuServices::Handle::Handle;
    void SetActivated(bool bOn) override
    {
        m_kControl.bActivated = bOn;
        Log("SetActivated", Flag(bOn));
    }
    void SetPosition(float fX, float fY, float fZ) override
    {
        m_kControl.afPosition[0] = fX;
        m_kControl.afPosition[1] = fY;
        m_kControl.afPosition[2] = fZ;
        Log("SetPosition", Number(fX) + ", " + Number(fY) + ", " + Number(fZ));
    }
};

class TextHandle : public ControlHandle<IMenuText> {
public:
    using ControlHandle<IMenuText>::ControlHandle;
    void SetText(const std::string& kText) override
    {
        m_kControl.kText = kText;
        Log("SetText", kText);
    }
};

class ListHandle : public ControlHandle<IMenuList> {
public:
    using ControlHandle<IMenuList>::ControlHandle;
    void Clear() override
    {
        m_kControl.kRows.clear();
        m_kControl.iSelected = -1;
        Log("Clear");
    }
    void SelectRow(int iRow) override
    {
        if (iRow >= 0 && iRow < GetRowCount())
            m_kControl.iSelected = iRow;
        Log("SelectRow", std::to_string(iRow));
    }
    int GetSelectedIndex() const override { return m_kControl.iSelected; }
    int GetRowCount() const override { return static_cast<int>(m_kControl.kRows.size()); }
    bool IsRowChosen(int iRow) const override { return Has(iRow) && m_kControl.kRows[iRow].bChosen; }
    void SetRowChosen(int iRow, bool bChosen) override
    {
        if (Has(iRow))
            m_kControl.kRows[iRow].bChosen = bChosen;
        Log("SetRowChosen", std::to_string(iRow) + ", " + Flag(bChosen));
    }
    void SetRowDone(int iRow, bool bDone) override
    {
        if (Has(iRow))
            m_kControl.kRows[iRow].bDone = bDone;
        Log("SetRowDone", std::to_string(iRow) + ", " + Flag(bDone));
    }
    void SetRowColour(int iRow, float fRed, float fGreen, float fBlue) override
    {
        if (Has(iRow)) {
            float* pfColour = m_kControl.kRows[iRow].afColour;
            pfColour[0] = fRed;
            pfColour[1] = fGreen;
            pfColour[2] = fBlue;
        }
        Log("SetRowColour", std::to_string(iRow) + ", " + Number(fRed) + ", " + Number(fGreen) + ", " + Number(fBlue));
    }

private:
    bool Has(int iRow) const { return iRow >= 0 && iRow < GetRowCount(); }
};

class ButtonHandle : public ControlHandle<IMenuButton> {
public:
    ButtonHandle(CRecordingMenuServices& kOwner, CRecordingMenuServices::Control& kControl)
        : ControlHandle<IMenuButton>(kOwner, kControl)
    {
    }
    IMenuText* GetLabel(int iIndex) override
    {
        if (iIndex != 0 && iIndex != 1)
            return nullptr;
        return m_kOwner.FindText(m_kControl.kName + "#label" + std::to_string(iIndex));
    }
    void LayoutLabels() override { Log("LayoutLabels"); }
};

class ModelViewHandle : public CRecordingMenuServices::Handle, public IMenuModelView {
public:
    using CRecordingMenuServices::Handle::Handle;
    void SetModelFile(const std::string& kFile) override
    {
        m_kControl.kModelFile = kFile;
        Log("SetModelFile", kFile);
    }
    NiNode* GetModel() override { return m_kControl.pkModel; }
    void SetModel(NiNode* pkNode) override
    {
        m_kControl.pkModel = pkNode;
        Log("SetModel");
    }
    void SetValue(const std::string& kName, float fValue) override
    {
        m_kControl.kValues[kName] = fValue;
        Log("SetValue", kName + ", " + Number(fValue));
    }
};

// The option widgets keep their state and log what they are asked; a selector shows its
// label or number in its element.
class RecordingOptionSelector : public IOptionSelector {
public:
    explicit RecordingOptionSelector(CRecordingMenuServices& kOwner) : m_kOwner(kOwner) {}
    void Reset() override
    {
        m_kLabels.clear();
        m_kCallback = nullptr;
        m_kTransform = nullptr;
        m_kOwner.Log("OptionSelector.Reset()");
    }
    void AddLabel(const std::string& kLabel) override { m_kLabels.push_back(kLabel); }
    void Attach(const std::string& kElement, int iIndex, int iInitial, bool bNotify) override
    {
        if (!kElement.empty())
            m_kElement = kElement;
        m_bNumeric = false;
        if (iIndex >= 0 && iIndex < static_cast<int>(m_kLabels.size()))
            ShowLabel(iIndex, bNotify);
        m_fInitial = static_cast<float>(iInitial);
    }
    void SetNumeric(const std::string& kElement, float fValue, float fInitial, float fStep, float fMinimum,
                    float fMaximum, const std::string& kUnit, bool bClearTransform, bool bNotify) override
    {
        m_kCallback = nullptr;
        if (bClearTransform)
            m_kTransform = nullptr;
        if (!kElement.empty())
            m_kElement = kElement;
        m_bNumeric = true;
        m_bSplit = false;
        m_bOneDecimal = false;
        m_fInitial = fInitial;
        m_fStep = fStep;
        m_fMinimum = fMinimum;
        m_fMaximum = fMaximum;
        m_kUnit = kUnit;
        ShowNumber(fValue, bNotify);
    }
    void SetSplitMode() override
    {
        m_kOwner.Log("OptionSelector.SetSplitMode(" + m_kElement + ")");
        m_bSplit = true;
        if (m_bNumeric)
            ShowNumber(m_fValue, false);
    }
    void SetOneDecimal() override
    {
        m_kOwner.Log("OptionSelector.SetOneDecimal(" + m_kElement + ")");
        m_bOneDecimal = true;
        if (m_bNumeric)
            ShowNumber(m_fValue, false);
    }
    // A split value steps the other way: its left number grows when stepping back.
    void Previous() override { Step(m_bNumeric && m_bSplit ? 1 : -1); }
    void Next() override { Step(m_bNumeric && m_bSplit ? -1 : 1); }
    void ShowInitial() override
    {
        if (m_bNumeric)
            ShowNumber(m_fInitial, true);
        else if (static_cast<int>(m_fInitial) < static_cast<int>(m_kLabels.size()))
            ShowLabel(static_cast<int>(m_fInitial), true);
    }
    void SetChangeCallback(ChangeCallback kCallback) override { m_kCallback = std::move(kCallback); }
    void SetDisplayTransform(DisplayTransform kTransform) override { m_kTransform = std::move(kTransform); }
    float GetValue() const override { return m_fValue; }

private:
    void Step(int iDirection)
    {
        if (m_bNumeric) {
            ShowNumber(std::clamp(m_fValue + static_cast<float>(iDirection) * m_fStep, m_fMinimum, m_fMaximum), true);
        } else if (!m_kLabels.empty()) {
            int iCount = static_cast<int>(m_kLabels.size());
            ShowLabel((static_cast<int>(m_fValue) + iDirection + iCount) % iCount, true);
        }
    }
    void ShowLabel(int iIndex, bool bNotify)
    {
        m_fValue = static_cast<float>(iIndex);
        Show(m_kLabels[static_cast<std::size_t>(iIndex)], bNotify);
    }
    void ShowNumber(float fValue, bool bNotify)
    {
        m_fValue = fValue;
        float fShown = m_kTransform ? m_kTransform(fValue) : fValue;
        char acText[64];
        if (m_bSplit && m_bOneDecimal)
            std::snprintf(acText, sizeof(acText), "%3.1f/%-3.1f%s", fValue, 100.0f - fShown, m_kUnit.c_str());
        else if (m_bSplit)
            std::snprintf(acText, sizeof(acText), "%3d/%-3d%s", static_cast<int>(fValue),
                          static_cast<int>(100.0f - fShown), m_kUnit.c_str());
        else if (m_bOneDecimal)
            std::snprintf(acText, sizeof(acText), "%.1f%s", fShown, m_kUnit.c_str());
        else
            std::snprintf(acText, sizeof(acText), "%d%s", static_cast<int>(fShown), m_kUnit.c_str());
        Show(acText, bNotify);
    }
    void Show(const std::string& kText, bool bNotify)
    {
        if (IMenuText* pkText = m_kOwner.FindText(m_kElement))
            pkText->SetText(kText);
        if (bNotify && m_kCallback)
            m_kCallback(kText, m_fValue);
    }

    CRecordingMenuServices& m_kOwner;
    std::vector<std::string> m_kLabels;
    std::string m_kElement;
    std::string m_kUnit;
    ChangeCallback m_kCallback;
    DisplayTransform m_kTransform;
    bool m_bNumeric = false;
    bool m_bSplit = false;
    bool m_bOneDecimal = false;
    float m_fValue = 0.0f;
    float m_fInitial = 0.0f;
    float m_fStep = 1.0f;
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
};

class RecordingRadioGroup : public IRadioGroup {
public:
    explicit RecordingRadioGroup(CRecordingMenuServices& kOwner) : m_kOwner(kOwner) {}
    void Reset() override
    {
        m_kButtons.clear();
        m_iSelected = -1;
    }
    void AddButton(const std::string& kButton) override
    {
        m_kButtons.push_back(kButton);
        if (m_iSelected < 0)
            m_iSelected = 0;
    }
    void Select(int iIndex) override { m_iSelected = iIndex; }
    void Refresh(bool bClearOthers) override
    {
        if (m_iSelected >= 0 && m_iSelected < static_cast<int>(m_kButtons.size()))
            m_kOwner.Log("RadioGroup.Refresh(" + m_kButtons[static_cast<std::size_t>(m_iSelected)] + ", " +
                         Flag(bClearOthers) + ")");
    }
    int GetSelection() const override { return m_iSelected; }

private:
    CRecordingMenuServices& m_kOwner;
    std::vector<std::string> m_kButtons;
    int m_iSelected = -1;
};

class RecordingListPair : public IListPair {
public:
    explicit RecordingListPair(CRecordingMenuServices& kOwner) : m_kOwner(kOwner) {}
    void Attach(const std::string& kFirst, const std::string& kSecond) override
    {
        m_kFirst = kFirst;
        m_kSecond = kSecond;
        m_bFirstOwns = false;
    }
    void SwitchFocus() override
    {
        IMenuList* pkFirst = m_kOwner.FindList(m_kFirst);
        IMenuList* pkSecond = m_kOwner.FindList(m_kSecond);
        if (!pkFirst || !pkSecond)
            return;
        if (m_bFirstOwns && pkSecond->GetSelectedIndex() >= 0)
            m_bFirstOwns = false;
        else if (!m_bFirstOwns && pkFirst->GetSelectedIndex() >= 0)
            m_bFirstOwns = true;
    }
    int GetSecondSelection() const override
    {
        IMenuList* pkSecond = m_kOwner.FindList(m_kSecond);
        return m_bFirstOwns || !pkSecond ? 0 : pkSecond->GetSelectedIndex() + 1;
    }
    int GetSecondRowCount() const override
    {
        IMenuList* pkSecond = m_kOwner.FindList(m_kSecond);
        return pkSecond ? pkSecond->GetRowCount() + 1 : 1;
    }
    void Clear() override
    {
        for (const std::string& kName : {m_kFirst, m_kSecond})
            if (IMenuList* pkList = m_kOwner.FindList(kName))
                pkList->Clear();
        m_bFirstOwns = false;
        m_bWritten = false;
    }
    void SelectFirstRow(bool bSecond) override
    {
        if (IMenuList* pkList = m_kOwner.FindList(bSecond ? m_kSecond : m_kFirst))
            pkList->SelectRow(0);
    }
    void AddRow(const std::string& kText) override
    {
        m_kOwner.AddListRow(m_bWritten ? m_kSecond : m_kFirst, kText, ROW_ORANGE);
        m_bWritten = true;
    }

private:
    CRecordingMenuServices& m_kOwner;
    std::string m_kFirst;
    std::string m_kSecond;
    bool m_bFirstOwns = false;
    bool m_bWritten = false;
};

} // namespace

CRecordingMenuServices::CRecordingMenuServices() = default;
CRecordingMenuServices::~CRecordingMenuServices() = default;

void CRecordingMenuServices::Log(const std::string& kLine)
{
    m_kCalls.push_back(kLine);
    if (m_kEcho)
        m_kEcho(kLine);
}

CRecordingMenuServices::Control& CRecordingMenuServices::AddControl(const std::string& kName, ControlKind eKind)
{
    auto pkControl = std::make_unique<Control>();
    pkControl->kName = kName;
    pkControl->eKind = eKind;
    m_kHandles.erase(m_kControls[kName].get());
    m_kControls[kName] = std::move(pkControl);
    return *m_kControls[kName];
}

const CRecordingMenuServices::Control* CRecordingMenuServices::GetControl(const std::string& kName) const
{
    auto kFound = m_kControls.find(kName);
    return kFound == m_kControls.end() ? nullptr : kFound->second.get();
}

std::string CRecordingMenuServices::GetText(const std::string& kName) const
{
    const Control* pkControl = GetControl(kName);
    return pkControl ? pkControl->kText : std::string();
}

std::vector<std::string> CRecordingMenuServices::GetRows(const std::string& kList) const
{
    std::vector<std::string> kRows;
    if (const Control* pkControl = GetControl(kList))
        for (const Row& kRow : pkControl->kRows)
            kRows.push_back(kRow.kText);
    return kRows;
}

CRecordingMenuServices::Control* CRecordingMenuServices::Lookup(const std::string& kName, ControlKind eKind)
{
    auto kFound = m_kControls.find(kName);
    if (kFound != m_kControls.end())
        return kFound->second->eKind == eKind ? kFound->second.get() : nullptr;
    if (!m_bAutoCreate)
        return nullptr;
    return &AddControl(kName, eKind);
}

CRecordingMenuServices::Handle* CRecordingMenuServices::HandleOf(Control& kControl)
{
    std::unique_ptr<Handle>& pkHandle = m_kHandles[&kControl];
    if (!pkHandle) {
        switch (kControl.eKind) {
        case KIND_TEXT: pkHandle = std::make_unique<TextHandle>(*this, kControl); break;
        case KIND_LIST: pkHandle = std::make_unique<ListHandle>(*this, kControl); break;
        case KIND_BUTTON: pkHandle = std::make_unique<ButtonHandle>(*this, kControl); break;
        case KIND_MODEL_VIEW: pkHandle = std::make_unique<ModelViewHandle>(*this, kControl); break;
        default: pkHandle = std::make_unique<ControlHandle<IMenuControl>>(*this, kControl); break;
        }
    }
    return pkHandle.get();
}

void CRecordingMenuServices::RequestScript(const std::string& kScript, const std::string& kContainer, bool bNoFade)
{
    Log("RequestScript(" + kScript + ", " + kContainer + ", " + (bNoFade ? "nofade" : "fade") + ")");
    if (kScript != m_kScript || kContainer != m_kContainer) {
        m_kPreviousScript = m_kScript;
        m_kPreviousContainer = m_kContainer;
    }
    m_kScript = kScript;
    m_kContainer = kContainer;
}

void CRecordingMenuServices::RequestPreviousScript()
{
    Log("RequestPreviousScript()");
    std::swap(m_kScript, m_kPreviousScript);
    std::swap(m_kContainer, m_kPreviousContainer);
}

void CRecordingMenuServices::GetCurrentScript(std::string& kScript, std::string& kContainer)
{
    kScript = m_kPreviousScript;
    kContainer = m_kPreviousContainer;
}

void CRecordingMenuServices::SetMouseEnabled(bool bOn)
{
    m_bMouseEnabled = bOn;
    Log("SetMouseEnabled(" + Flag(bOn) + ")");
}

void CRecordingMenuServices::ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2,
                                            const std::string& kText3)
{
    Log("ShowAlertPopup(" + std::to_string(iKind) + ", " + kText1 + ", " + kText2 + ", " + kText3 + ")");
}

void CRecordingMenuServices::SetAlertCode(int iCode)
{
    m_iAlertCode = iCode;
    Log("SetAlertCode(" + std::to_string(iCode) + ")");
}

void CRecordingMenuServices::ShowWarningAlert()
{
    m_iAlertCode = 1004;
    Log("ShowWarningAlert()");
}

void CRecordingMenuServices::ShowContinueCancelAlert(int iCode)
{
    m_iAlertCode = iCode;
    Log("ShowContinueCancelAlert(" + std::to_string(iCode) + ")");
}

void CRecordingMenuServices::RefreshPreviewKartSkin()
{
    Log("RefreshPreviewKartSkin()");
}

void CRecordingMenuServices::RefreshPreviewKartNumber()
{
    Log("RefreshPreviewKartNumber()");
}

void CRecordingMenuServices::SetMenuKartModel(int iClass, NiNode* pkModel)
{
    if (iClass >= 0 && iClass < 3)
        m_apkKartModels[iClass] = pkModel;
}

NiNode* CRecordingMenuServices::GetMenuKartModel(int iClass)
{
    Log("GetMenuKartModel(" + std::to_string(iClass) + ")");
    return iClass >= 0 && iClass < 3 ? m_apkKartModels[iClass] : nullptr;
}

void CRecordingMenuServices::AddListRow(const std::string& kList, const std::string& kText, int iColourKind)
{
    Log("AddListRow(" + kList + ", " + kText + ", " + std::to_string(iColourKind) + ")");
    if (Control* pkList = Lookup(kList, KIND_LIST)) {
        Row kRow;
        kRow.kText = kText.empty() ? " " : kText;
        kRow.iColourKind = iColourKind;
        pkList->kRows.push_back(kRow);
    }
}

void CRecordingMenuServices::SetOptionButtonPressed(const std::string& kControl, const std::string& kMarker,
                                                    bool bPressed)
{
    Log("SetOptionButtonPressed(" + kControl + ", " + kMarker + ", " + Flag(bPressed) + ")");
    if (Control* pkControl = Lookup(kControl, KIND_BUTTON))
        pkControl->bPressed = bPressed;
}

void CRecordingMenuServices::SetCountText(const std::string& kControl, int iCount)
{
    Log("SetCountText(" + kControl + ", " + std::to_string(iCount) + ")");
    if (Control* pkText = Lookup(kControl, KIND_TEXT))
        pkText->kText = std::to_string(iCount) + " " + GetLocalText(iCount == 1 ? 435 : 434);
}

void CRecordingMenuServices::SetImageTexture(const std::string& kControl, const std::string& kFile)
{
    Log("SetImageTexture(" + kControl + ", " + kFile + ")");
    auto kFound = m_kControls.find(kControl);
    Control* pkControl = kFound != m_kControls.end() ? kFound->second.get() : Lookup(kControl, KIND_BUTTON);
    if (pkControl)
        pkControl->kImageFile = kFile;
}

IMenuControl* CRecordingMenuServices::FindControl(const std::string& kName)
{
    auto kFound = m_kControls.find(kName);
    Control* pkControl = kFound != m_kControls.end() ? kFound->second.get() : Lookup(kName, KIND_CONTROL);
    if (!pkControl || pkControl->eKind == KIND_MODEL_VIEW)
        return nullptr;
    Handle* pkHandle = HandleOf(*pkControl);
    switch (pkControl->eKind) {
    case KIND_TEXT: return static_cast<TextHandle*>(pkHandle);
    case KIND_LIST: return static_cast<ListHandle*>(pkHandle);
    case KIND_BUTTON: return static_cast<ButtonHandle*>(pkHandle);
    default: return static_cast<ControlHandle<IMenuControl>*>(pkHandle);
    }
}

IMenuText* CRecordingMenuServices::FindText(const std::string& kName)
{
    Control* pkControl = Lookup(kName, KIND_TEXT);
    return pkControl ? static_cast<TextHandle*>(HandleOf(*pkControl)) : nullptr;
}

IMenuList* CRecordingMenuServices::FindList(const std::string& kName)
{
    Control* pkControl = Lookup(kName, KIND_LIST);
    return pkControl ? static_cast<ListHandle*>(HandleOf(*pkControl)) : nullptr;
}

IMenuButton* CRecordingMenuServices::FindButton(const std::string& kName)
{
    Control* pkControl = Lookup(kName, KIND_BUTTON);
    return pkControl ? static_cast<ButtonHandle*>(HandleOf(*pkControl)) : nullptr;
}

IMenuModelView* CRecordingMenuServices::FindModelView(const std::string& kName)
{
    Control* pkControl = Lookup(kName, KIND_MODEL_VIEW);
    return pkControl ? static_cast<ModelViewHandle*>(HandleOf(*pkControl)) : nullptr;
}

std::unique_ptr<IOptionSelector> CRecordingMenuServices::CreateOptionSelector()
{
    return std::make_unique<RecordingOptionSelector>(*this);
}

std::unique_ptr<IRadioGroup> CRecordingMenuServices::CreateRadioGroup()
{
    return std::make_unique<RecordingRadioGroup>(*this);
}

std::unique_ptr<IListPair> CRecordingMenuServices::CreateListPair()
{
    return std::make_unique<RecordingListPair>(*this);
}
