// The menus as the game types, the career and the saved games see them: screen changes,
// alerts, the preview kart, named controls and the small option widgets. The menu driver
// implements these and installs its object with SetMenuServices; until one is installed
// (and in tools without menus) GetMenuServices answers null and callers do nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

class NiNode;

// Colour kinds of a list row added by name.
enum MenuRowColour : int { ROW_ORANGE = 0, ROW_BLUE = 1, ROW_WHITE = 2 };

// Any control of the current screens.
class IMenuControl {
public:
    virtual ~IMenuControl() = default;
    // Inactive controls ignore input; buttons grey themselves.
    virtual void SetActivated(bool bOn) = 0;
    virtual void SetPosition(float fX, float fY, float fZ) = 0;
};

// A text control.
class IMenuText : public IMenuControl {
public:
    virtual void SetText(const std::string& kText) = 0;
};

// A scrolling list; rows are counted from 0 in the order they were added.
class IMenuList : public IMenuControl {
public:
    // Deletes every row; no row stays selected.
    virtual void Clear() = 0;
    // Selects that row alone (nothing when it does not exist).
    virtual void SelectRow(int iRow) = 0;
    // The selected row, or -1.
    virtual int GetSelectedIndex() const = 0;
    virtual int GetRowCount() const = 0;
    // A row picked in a list that lets several rows be picked.
    virtual bool IsRowChosen(int iRow) const = 0;
    virtual void SetRowChosen(int iRow, bool bChosen) = 0;
    // A row shown as passed (it cannot be picked).
    virtual void SetRowDone(int iRow, bool bDone) = 0;
    virtual void SetRowColour(int iRow, float fRed, float fGreen, float fBlue) = 0;
};

// A menu button with its two labels.
class IMenuButton : public IMenuControl {
public:
    // Label 0 or 1; null for another index or a button without that label.
    virtual IMenuText* GetLabel(int iIndex) = 0;
    // Centres the labels on the button again.
    virtual void LayoutLabels() = 0;
};

// The rotating 3-D model view that a control runs as its first idle action.
class IMenuModelView {
public:
    virtual ~IMenuModelView() = default;
    // Loads another scene file in place of the model, keeping position, scale and tilt.
    virtual void SetModelFile(const std::string& kFile) = 0;
    virtual NiNode* GetModel() = 0;
    virtual void SetModel(NiNode* pkNode) = 0;
    // Its float values "x", "y" and "scale".
    virtual void SetValue(const std::string& kName, float fValue) = 0;
};

// A value picked from labels or a number within bounds, shown in a named text control.
class IOptionSelector {
public:
    // Receives the shown text and the value after every change it notifies.
    using ChangeCallback = std::function<void(const std::string& kText, float fValue)>;
    // Turns the value into the number shown.
    using DisplayTransform = std::function<float(float fValue)>;

    virtual ~IOptionSelector() = default;
    // Drops the labels and both callbacks.
    virtual void Reset() = 0;
    virtual void AddLabel(const std::string& kLabel) = 0;
    virtual void Attach(const std::string& kElement, int iIndex, int iInitial, bool bNotify) = 0;
    virtual void SetNumeric(const std::string& kElement, float fValue, float fInitial, float fStep,
                            float fMinimum, float fMaximum, const std::string& kUnit, bool bClearTransform,
                            bool bNotify) = 0;
    virtual void SetSplitMode() = 0;
    virtual void SetOneDecimal() = 0;
    virtual void Previous() = 0;
    virtual void Next() = 0;
    virtual void ShowInitial() = 0;
    virtual void SetChangeCallback(ChangeCallback kCallback) = 0;
    virtual void SetDisplayTransform(DisplayTransform kTransform) = 0;
    // The current value (the label index in label mode).
    virtual float GetValue() const = 0;
};

// One highlighted button among several named ones.
class IRadioGroup {
public:
    virtual ~IRadioGroup() = default;
    virtual void Reset() = 0;
    // The first button added becomes the selected one.
    virtual void AddButton(const std::string& kButton) = 0;
    virtual void Select(int iIndex) = 0;
    virtual void Refresh(bool bClearOthers) = 0;
    // The selected index, -1 when none.
    virtual int GetSelection() const = 0;
};

// Two lists side by side of which one holds the selection.
class IListPair {
public:
    virtual ~IListPair() = default;
    virtual void Attach(const std::string& kFirst, const std::string& kSecond) = 0;
    virtual void SwitchFocus() = 0;
    // 0 while the first list holds the selection, else the second list's row + 1.
    virtual int GetSecondSelection() const = 0;
    // Rows of the second list + 1.
    virtual int GetSecondRowCount() const = 0;
    virtual void Clear() = 0;
    virtual void SelectFirstRow(bool bSecond) = 0;
    // The first row after a Clear goes to the first list, every later one to the second.
    virtual void AddRow(const std::string& kText) = 0;
};

class IMenuServices {
public:
    virtual ~IMenuServices() = default;

    // Screens. A request is performed at the menu driver's next update (the last one
    // made wins); the previous pair is kept for going back.
    virtual void RequestScript(const std::string& kScript, const std::string& kContainer, bool bNoFade) = 0;
    virtual void RequestPreviousScript() = 0;
    // The pair to come back to: the screen shown before the current one.
    virtual void GetCurrentScript(std::string& kScript, std::string& kContainer) = 0;
    virtual void SetMouseEnabled(bool bOn) = 0;

    // Alerts. The low 12 bits of the kind choose the buttons (0 back, 1 yes and no);
    // 0x1000 adds the buzzer.
    virtual void ShowAlertPopup(int iKind, const std::string& kText1, const std::string& kText2,
                                const std::string& kText3) = 0;
    virtual void SetAlertCode(int iCode) = 0;
    // Back button, buzzer, text 300, alert code 1004.
    virtual void ShowWarningAlert() = 0;
    // Continue and cancel (texts 350-352); the code comes back to the requests.
    virtual void ShowContinueCancelAlert(int iCode) = 0;

    // The preview kart of the menus takes the selected skin and kart number again.
    virtual void RefreshPreviewKartSkin() = 0;
    virtual void RefreshPreviewKartNumber() = 0;
    // The menus' kart model of kart class 0-2, the one the preview karts show (shared, not
    // handed over); null for another class or when the program has none.
    virtual NiNode* GetMenuKartModel(int iClass) = 0;

    // Named controls. A row's fields are separated by "|".
    virtual void AddListRow(const std::string& kList, const std::string& kText, int iColourKind) = 0;
    virtual void SetOptionButtonPressed(const std::string& kControl, const std::string& kMarker, bool bPressed) = 0;
    // "%d %s" with the unit text 435 for one, 434 otherwise.
    virtual void SetCountText(const std::string& kControl, int iCount) = 0;
    // The image control shows the texture of that file (the previous one is released).
    virtual void SetImageTexture(const std::string& kControl, const std::string& kFile) = 0;

    // Lookup on the current screens; null when absent or of another class.
    virtual IMenuControl* FindControl(const std::string& kName) = 0;
    virtual IMenuText* FindText(const std::string& kName) = 0;
    virtual IMenuList* FindList(const std::string& kName) = 0;
    virtual IMenuButton* FindButton(const std::string& kName) = 0;
    virtual IMenuModelView* FindModelView(const std::string& kName) = 0;

    // The option widgets (owned by the caller).
    virtual std::unique_ptr<IOptionSelector> CreateOptionSelector() = 0;
    virtual std::unique_ptr<IRadioGroup> CreateRadioGroup() = 0;
    virtual std::unique_ptr<IListPair> CreateListPair() = 0;
};

// The installed menus (null when none).
void SetMenuServices(IMenuServices* pkServices);
IMenuServices* GetMenuServices();

// Trouble with one of the player's files, told on screen by one alert naming the file.
enum class FileTrouble : int {
    // Damaged: kept beside it under another name; the game goes on without it.
    SET_ASIDE = 0,
    // A saved game in it could not be loaded; the file is left as it is.
    NOT_LOADED = 1,
    // It could not be written; the file on disk is the one before.
    NOT_SAVED = 2,
};
struct FileTroubleNote {
    FileTrouble eKind = FileTrouble::SET_ASIDE;
    // The file as the game names it ("Save/<name>.svg", "Save/Games/<name>Arcade.bin").
    std::string kFile;
    // SET_ASIDE: the name it is kept under (empty when it could not be kept).
    std::string kKeptAs;
};
// Queues the alert; the menus show it at their next update that has a screen up and no
// question open, one note after another. Callable from any layer and at any time (a note
// made where no menus run waits; the same note is not queued twice).
void ReportFileTrouble(FileTrouble eKind, const std::string& kFile, const std::string& kKeptAs = std::string());
// Takes the oldest queued note; false when none is queued.
bool TakeFileTrouble(FileTroubleNote& rkNote);
bool HasFileTrouble();
// Drops every queued note.
void ClearFileTrouble();
