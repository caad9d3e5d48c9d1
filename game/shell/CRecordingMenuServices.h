// CRecordingMenuServices: menus without a screen. Every call is written to a log as one
// line ("RequestScript(menu_loading.txt, base_container, fade)"), and named controls are
// plain records made on first lookup, whose texts, rows, marks and models can be read
// back. Tests check the log and the controls; tools print them.
#pragma once

#include "game/shell/MenuServices.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRecordingMenuServices : public IMenuServices {
public:
    enum ControlKind { KIND_CONTROL, KIND_TEXT, KIND_LIST, KIND_BUTTON, KIND_MODEL_VIEW };

    struct Row {
        std::string kText;
        int iColourKind = ROW_ORANGE;
        bool bChosen = false;
        bool bDone = false;
        // Set by SetRowColour (white until then).
        float afColour[3] = {1.0f, 1.0f, 1.0f};
    };

    // One named control; the fields of the other kinds stay unused.
    struct Control {
        std::string kName;
        ControlKind eKind = KIND_CONTROL;
        bool bActivated = true;
        float afPosition[3] = {};
        std::string kText;
        std::vector<Row> kRows;
        int iSelected = -1;
        std::string kImageFile;
        std::string kModelFile;
        NiNode* pkModel = nullptr;
        std::map<std::string, float> kValues;
        bool bPressed = false;
        std::string kLabels[2];
    };

    CRecordingMenuServices();
    ~CRecordingMenuServices() override;

    // The log, oldest call first.
    const std::vector<std::string>& Calls() const { return m_kCalls; }
    void ClearCalls() { m_kCalls.clear(); }
    // Every logged line is also handed to the echo (tools print them).
    void SetEcho(std::function<void(const std::string&)> kEcho) { m_kEcho = std::move(kEcho); }
    // Off: lookups of unknown names answer null instead of making the control.
    void SetAutoCreate(bool bOn) { m_bAutoCreate = bOn; }

    // Declares a control of a kind (replacing one of the same name).
    Control& AddControl(const std::string& kName, ControlKind eKind);
    // The control of that name, null when none was made.
    const Control* GetControl(const std::string& kName) const;
    // A text control's text, a list's row texts (empty when absent).
    std::string GetText(const std::string& kName) const;
    std::vector<std::string> GetRows(const std::string& kList) const;

    // The last screen asked for and the pair kept for going back.
    const std::string& GetRequestedScript() const { return m_kScript; }
    const std::string& GetRequestedContainer() const { return m_kContainer; }
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    int GetAlertCode() const { return m_iAlertCode; }
    // What GetMenuKartModel answers for kart class 0-2 (null until set).
    void SetMenuKartModel(int iClass, NiNode* pkModel);

    // IMenuServices.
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

    // Writes one line to the log (the controls and widgets log through it).
    void Log(const std::string& kLine);
    // The control of that name and kind, made when unknown (and auto-creation is on);
    // null when it exists with another kind.
    Control* Lookup(const std::string& kName, ControlKind eKind);

    // What a lookup hands out for a control (one per control, kept by the services).
    class Handle;

private:
    Handle* HandleOf(Control& kControl);

    std::vector<std::string> m_kCalls;
    std::function<void(const std::string&)> m_kEcho;
    bool m_bAutoCreate = true;
    std::map<std::string, std::unique_ptr<Control>> m_kControls;
    std::map<const Control*, std::unique_ptr<Handle>> m_kHandles;
    std::string m_kScript;
    std::string m_kContainer;
    std::string m_kPreviousScript;
    std::string m_kPreviousContainer;
    bool m_bMouseEnabled = true;
    int m_iAlertCode = 0;
    NiNode* m_apkKartModels[3] = {};
};
