// CMenuServices: the menus' services and the handles of named controls.
#include "game/gui/CMenuServices.h"

#include "engine/core/NiNode.h"
#include "game/gui/ActionRotate3DObject.h"
#include "game/gui/BMPFont.h"
#include "game/gui/BaseGUI.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/gui/MenuButton.h"
#include "game/gui/OptionWidgets.h"
#include "game/scene/CMenuKartModels.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/ActionList.h"
#include "game/shell/GameLinks.h"

namespace {

BaseGUI* FindControlNamed(const std::string& kName)
{
    return FindMenuControl<BaseGUI>(kName);
}

// A control by name: activation and placement.
template <class Interface>
class NamedHandle : public Interface {
public:
    explicit NamedHandle(std::string kName) : m_kName(std::move(kName)) {}
    void SetActivated(bool bOn) override
    {
        if (BaseGUI* pkControl = FindControlNamed(m_kName))
            pkControl->SetActivated(bOn);
    }
    void SetPosition(float fX, float fY, float fZ) override
    {
        if (BaseGUI* pkControl = FindControlNamed(m_kName))
            pkControl->SetPosition(fX, fY, fZ);
    }

protected:
    std::string m_kName;
};

class TextHandle : public NamedHandle<IMenuText> {
public:
    using NamedHandle::NamedHandle;
    void SetText(const std::string& kText) override { SetControlText(m_kName, kText); }
};

class ListHandle : public NamedHandle<IMenuList> {
public:
    using NamedHandle::NamedHandle;
    void Clear() override
    {
        if (List* pkList = Get())
            pkList->Clear();
    }
    void SelectRow(int iRow) override
    {
        if (List* pkList = Get())
            pkList->SelectRow(iRow);
    }
    int GetSelectedIndex() const override
    {
        List* pkList = Get();
        return pkList ? pkList->GetSelectedIndex() : -1;
    }
    int GetRowCount() const override
    {
        List* pkList = Get();
        return pkList ? pkList->GetRowCount() : 0;
    }
    bool IsRowChosen(int iRow) const override
    {
        Control* pkRow = Row(iRow);
        return pkRow && pkRow->IsSelected();
    }
    void SetRowChosen(int iRow, bool bChosen) override
    {
        if (Control* pkRow = Row(iRow))
            pkRow->SetSelected(bChosen);
    }
    // A passed row keeps its highlight and takes no pick.
    void SetRowDone(int iRow, bool bDone) override
    {
        if (Control* pkRow = Row(iRow)) {
            pkRow->SetOver(bDone);
            pkRow->SetActivated(!bDone);
        }
    }
    void SetRowColour(int iRow, float fRed, float fGreen, float fBlue) override
    {
        if (auto* pkText = dynamic_cast<FastFont*>(Row(iRow)))
            pkText->SetInitialColour(NiRgba(fRed, fGreen, fBlue, pkText->GetInitialColour().a));
    }

private:
    List* Get() const { return FindMenuControl<List>(m_kName); }
    Control* Row(int iRow) const
    {
        List* pkList = Get();
        return pkList && iRow >= 0 && iRow < pkList->GetRowCount() ? pkList->GetChild(iRow) : nullptr;
    }
};

// A label of a menu button.
class LabelHandle : public IMenuText {
public:
    LabelHandle(std::string kButton, int iIndex) : m_kButton(std::move(kButton)), m_iIndex(iIndex) {}
    void SetActivated(bool bOn) override
    {
        if (FastFont* pkLabel = Get())
            pkLabel->SetActivated(bOn);
    }
    void SetPosition(float fX, float fY, float fZ) override
    {
        if (FastFont* pkLabel = Get())
            pkLabel->SetPosition(fX, fY, fZ);
    }
    void SetText(const std::string& kText) override
    {
        if (FastFont* pkLabel = Get())
            pkLabel->SetText(kText.c_str());
    }

private:
    FastFont* Get() const
    {
        auto* pkButton = FindMenuControl<MenuButton>(m_kButton);
        return pkButton ? pkButton->GetLabel(m_iIndex) : nullptr;
    }
    std::string m_kButton;
    int m_iIndex;
};

class ButtonHandle : public NamedHandle<IMenuButton> {
public:
    explicit ButtonHandle(std::string kName)
        : NamedHandle(kName), m_kLabels{LabelHandle(kName, 0), LabelHandle(kName, 1)}
    {
    }
    IMenuText* GetLabel(int iIndex) override
    {
        auto* pkButton = FindMenuControl<MenuButton>(m_kName);
        if (!pkButton || !pkButton->GetLabel(iIndex))
            return nullptr;
        return &m_kLabels[iIndex];
    }
    void LayoutLabels() override
    {
        if (auto* pkButton = FindMenuControl<MenuButton>(m_kName))
            pkButton->LayoutLabels();
    }

private:
    LabelHandle m_kLabels[2];
};

// The model view that a control runs as its idle action.
class ModelViewHandle : public IMenuModelView {
public:
    explicit ModelViewHandle(std::string kName) : m_kName(std::move(kName)) {}
    void SetModelFile(const std::string& kFile) override
    {
        if (ActionRotate3DObject* pkView = Get())
            pkView->SetModelFile(kFile);
    }
    NiNode* GetModel() override
    {
        ActionRotate3DObject* pkView = Get();
        return pkView ? NiCastTo<NiNode>(pkView->GetModel()) : nullptr;
    }
    void SetModel(NiNode* pkNode) override
    {
        if (ActionRotate3DObject* pkView = Get())
            pkView->SetModel(pkNode);
    }
    void SetValue(const std::string& kName, float fValue) override
    {
        if (ActionRotate3DObject* pkView = Get())
            if (ScriptProperty* pkValue = pkView->FindProperty(kName))
                pkValue->SetFloat(fValue);
    }

private:
    ActionRotate3DObject* Get() const { return FirstIdleModelView(m_kName); }
    std::string m_kName;
};

class ControlHandle : public NamedHandle<IMenuControl> {
public:
    using NamedHandle::NamedHandle;
};

}  // namespace

ActionRotate3DObject* FirstIdleModelView(const std::string& kName)
{
    BaseGUI* pkControl = FindControlNamed(kName);
    Action* pkIdle = pkControl ? pkControl->GetEventAction(BaseGUI::ON_IDLE) : nullptr;
    if (auto* pkList = dynamic_cast<ActionList*>(pkIdle)) {
        for (Anything* pkFirst : pkList->GetActions())
            return dynamic_cast<ActionRotate3DObject*>(pkFirst);
        return nullptr;
    }
    return dynamic_cast<ActionRotate3DObject*>(pkIdle);
}

struct CMenuServices::Handles {
    std::map<std::string, std::unique_ptr<ControlHandle>> kControls;
    std::map<std::string, std::unique_ptr<TextHandle>> kTexts;
    std::map<std::string, std::unique_ptr<ListHandle>> kLists;
    std::map<std::string, std::unique_ptr<ButtonHandle>> kButtons;
    std::map<std::string, std::unique_ptr<ModelViewHandle>> kModelViews;
};

CMenuServices::CMenuServices(CMenuDriver* pkDriver) : m_pkDriver(pkDriver), m_pkHandles(std::make_unique<Handles>())
{
}

CMenuServices::~CMenuServices() = default;

template <class Handle>
Handle* CMenuServices::HandleOf(std::map<std::string, std::unique_ptr<Handle>>& rkHandles, const std::string& kName)
{
    auto it = rkHandles.find(kName);
    if (it == rkHandles.end())
        it = rkHandles.emplace(kName, std::make_unique<Handle>(kName)).first;
    return it->second.get();
}

void CMenuServices::RequestScript(const std::string& kScript, const std::string& kContainer, bool bNoFade)
{
    m_pkDriver->RequestScript(kScript, kContainer, bNoFade);
}

void CMenuServices::RequestPreviousScript() { m_pkDriver->RequestPreviousScript(); }

void CMenuServices::GetCurrentScript(std::string& kScript, std::string& kContainer)
{
    m_pkDriver->GetCurrentScript(kScript, kContainer);
}

void CMenuServices::SetMouseEnabled(bool bOn) { m_pkDriver->SetMouseEnabled(bOn); }

void CMenuServices::ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2,
                                   const std::string& kText3)
{
    ::ShowAlertPopup(iKind, kText1, kText2, kText3);
}

void CMenuServices::SetAlertCode(int iCode) { m_pkDriver->SetAlertCode(iCode); }
void CMenuServices::ShowWarningAlert() { m_pkDriver->ShowWarningAlert(); }
void CMenuServices::ShowContinueCancelAlert(int iCode) { m_pkDriver->ShowContinueCancelAlert(iCode); }
void CMenuServices::RefreshPreviewKartSkin() { m_pkDriver->RefreshPreviewKartSkin(); }
void CMenuServices::RefreshPreviewKartNumber() { m_pkDriver->RefreshPreviewKartNumber(); }

NiNode* CMenuServices::GetMenuKartModel(int iClass)
{
    IKartPreview* pkPreview = m_pkDriver->GetKartPreview();
    CMenuKartModels* pkModels = pkPreview ? pkPreview->GetModels() : nullptr;
    // The models' index after the three classes is the pilot.
    return pkModels && iClass >= 0 && iClass < CMenuKartModels::PILOT ? pkModels->GetModel(iClass) : nullptr;
}

void CMenuServices::AddListRow(const std::string& kList, const std::string& kText, int iColourKind)
{
    ::AddListRow(kList, kText, iColourKind);
}

void CMenuServices::SetOptionButtonPressed(const std::string& kControl, const std::string& kMarker, bool bPressed)
{
    ::SetOptionButtonPressed(kControl, kMarker, bPressed);
}

void CMenuServices::SetCountText(const std::string& kControl, int iCount) { ::SetCountText(kControl, iCount); }

void CMenuServices::SetImageTexture(const std::string& kControl, const std::string& kFile)
{
    BaseGUI* pkControl = FindControlNamed(kControl);
    if (!pkControl || !pkControl->GetTextureProperty())
        return;
    pkControl->GetTextureProperty()->SetImage(CTextureCache::Get().GetTexture(kFile.c_str()));
}

IMenuControl* CMenuServices::FindControl(const std::string& kName)
{
    return FindControlNamed(kName) ? HandleOf(m_pkHandles->kControls, kName) : nullptr;
}

IMenuText* CMenuServices::FindText(const std::string& kName)
{
    Anything* pkObject = FindMenuObject(kName);
    if (!dynamic_cast<FastFont*>(pkObject) && !dynamic_cast<BMPFont*>(pkObject))
        return nullptr;
    return HandleOf(m_pkHandles->kTexts, kName);
}

IMenuList* CMenuServices::FindList(const std::string& kName)
{
    return FindMenuControl<List>(kName) ? HandleOf(m_pkHandles->kLists, kName) : nullptr;
}

IMenuButton* CMenuServices::FindButton(const std::string& kName)
{
    return FindMenuControl<MenuButton>(kName) ? HandleOf(m_pkHandles->kButtons, kName) : nullptr;
}

IMenuModelView* CMenuServices::FindModelView(const std::string& kName)
{
    return FirstIdleModelView(kName) ? HandleOf(m_pkHandles->kModelViews, kName) : nullptr;
}

std::unique_ptr<IOptionSelector> CMenuServices::CreateOptionSelector()
{
    return std::make_unique<COptionSelector>();
}

std::unique_ptr<IRadioGroup> CMenuServices::CreateRadioGroup()
{
    return std::make_unique<CRadioGroup>();
}

std::unique_ptr<IListPair> CMenuServices::CreateListPair()
{
    return std::make_unique<CListPair>();
}
