// CMenuServices: the menus as the game types, the career and the saved games see them
// (IMenuServices). Screen changes and questions go to the menu driver; named controls are
// reached through handles that keep only the control's name and look it up on every
// call, so a handle never outlives what it stands for (screens come and go under it).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/shell/MenuServices.h"

class ActionRotate3DObject;
class CMenuDriver;

// The model view a control runs first when idle: its idle action, or the first action of
// its idle action list (the scripts wrap their views in lists). Null when it has none.
ActionRotate3DObject* FirstIdleModelView(const std::string& kName);

class CMenuServices : public IMenuServices {
public:
    explicit CMenuServices(CMenuDriver* pkDriver);
    ~CMenuServices() override;

    void RequestScript(const std::string& kScript, const std::string& kContainer, bool bNoFade) override;
    void RequestPreviousScript() override;
    void GetCurrentScript(std::string& kScript, std::string& kContainer) override;
    void SetMouseEnabled(bool bOn) override;

    void ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2,
                        const std::string& kText3) override;
    void SetAlertCode(int iCode) override;
    void ShowWarningAlert() override;
    void ShowContinueCancelAlert(int iCode) override;

    void RefreshPreviewKartSkin() override;
    void RefreshPreviewKartNumber() override;
    NiNode* GetMenuKartModel(int iClass) override;

    void AddListRow(const std::string& kList, const std::string& kText, int iColourKind) override;
    void SetOptionButtonPressed(const std::string& kControl, const std::string& kMarker, bool bPressed) override;
    void SetCountText(const std::string& kControl, int iCount) override;
    void SetImageTexture(const std::string& kControl, const std::string& kFile) override;

    IMenuControl* FindControl(const std::string& kName) override;
    IMenuText* FindText(const std::string& kName) override;
    IMenuList* FindList(const std::string& kName) override;
    IMenuButton* FindButton(const std::string& kName) override;
    IMenuModelView* FindModelView(const std::string& kName) override;

    std::unique_ptr<IOptionSelector> CreateOptionSelector() override;
    std::unique_ptr<IRadioGroup> CreateRadioGroup() override;
    std::unique_ptr<IListPair> CreateListPair() override;

private:
    template <class Handle>
    Handle* HandleOf(std::map<std::string, std::unique_ptr<Handle>>& rkHandles, const std::string& kName);

    CMenuDriver* m_pkDriver;
    struct Handles;
    std::unique_ptr<Handles> m_pkHandles;
};
