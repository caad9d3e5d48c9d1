// The small helpers through which settings screens show and step values: a selector of a
// value from labels or a number within bounds, shown in a named text control; one
// highlighted button among several; two lists of which one holds the selection; a
// choice button's pressed look and a count with its unit. And the graphics options page,
// eight selectors bound to the graphics settings. They keep only names and look their
// controls up each time (the controls belong to the loaded screen).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/shell/MenuServices.h"

// Names, labels and unit texts keep at most this many characters.
constexpr size_t OPTION_TEXT_LIMIT = 100;

class COptionSelector : public IOptionSelector {
public:
    enum Mode : int { MODE_LABELS = 0, MODE_NUMBER = 1, MODE_SPLIT = 2 };

    COptionSelector() = default;
    // Clamp: a numeric value stays at a bound it reaches, else it wraps to the other one.
    explicit COptionSelector(bool bClamp) : m_bClamp(bClamp) {}

    void Reset() override;
    void AddLabel(const std::string& kLabel) override;
    // An index outside the labels is refused: nothing changes but the element's name.
    void Attach(const std::string& kElement, int iIndex, int iInitial, bool bNotify) override;
    void SetNumeric(const std::string& kElement, float fValue, float fInitial, float fStep, float fMinimum,
                    float fMaximum, const std::string& kUnit, bool bClearTransform, bool bNotify) override;
    void SetSplitMode() override;
    void SetOneDecimal() override;
    void Previous() override { Step(false, false); }
    void Next() override { Step(true, false); }
    void ShowInitial() override;
    void SetChangeCallback(ChangeCallback kCallback) override { m_kChange = std::move(kCallback); }
    void SetDisplayTransform(DisplayTransform kTransform) override { m_kTransform = std::move(kTransform); }
    float GetValue() const override { return m_fValue; }

    // Formats and shows a number, stores it and, when asked, tells the change callback.
    void ShowValue(float fValue, bool bNotify);
    // The text the element shows (what was given to it last).
    const std::string& GetShownText() const { return m_kShown; }
    const std::string& GetElement() const { return m_kElement; }
    int GetMode() const { return m_iMode; }
    int GetLabelCount() const { return static_cast<int>(m_kLabels.size()); }
    float GetInitial() const { return m_fInitial; }

private:
    void Step(bool bForward, bool bSwapped);
    void ShowLabel(int iIndex);
    void Show(const std::string& kText);

    bool m_bClamp = true;
    ChangeCallback m_kChange;
    DisplayTransform m_kTransform;
    std::string m_kElement;
    std::vector<std::string> m_kLabels;
    std::string m_kUnit;
    float m_fInitial = 0.0f;
    float m_fValue = 0.0f;
    float m_fStep = 1.0f;
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
    int m_iMode = MODE_LABELS;
    bool m_bOneDecimal = false;
    std::string m_kShown;
};

class CRadioGroup : public IRadioGroup {
public:
    void Reset() override;
    void AddButton(const std::string& kButton) override;
    void Select(int iIndex) override;
    void Refresh(bool bClearOthers) override;
    int GetSelection() const override { return m_iSelected; }
    int GetButtonCount() const { return static_cast<int>(m_kButtons.size()); }

private:
    int m_iSelected = -1;
    std::vector<std::string> m_kButtons;
};

class CListPair : public IListPair {
public:
    void Attach(const std::string& kFirst, const std::string& kSecond) override;
    void SwitchFocus() override;
    int GetSecondSelection() const override;
    int GetSecondRowCount() const override;
    void Clear() override;
    void SelectFirstRow(bool bSecond) override;
    void AddRow(const std::string& kText) override;
    bool IsFirstOwner() const { return m_bFirstOwns; }
    const std::string& GetFirstName() const { return m_kFirst; }
    const std::string& GetSecondName() const { return m_kSecond; }

private:
    std::string m_kFirst;
    std::string m_kSecond;
    bool m_bFirstOwns = false;
    bool m_bRowWritten = false;
};

// Writes rows into a pair: the first row into the first list, every later one into the
// second.
class CListPairWriter {
public:
    explicit CListPairWriter(CListPair& rkPair) : m_rkPair(rkPair) {}
    void AddRow(const std::string& kText);

private:
    CListPair& m_rkPair;
    bool m_bWritten = false;
};

// "%d %s": the count and its unit (string 435 for one, 434 otherwise).
void SetCountText(const std::string& kControl, int iCount);
// The choice button's selected look; pressed, the marker also moves to the button's height.
void SetOptionButtonPressed(const std::string& kControl, const std::string& kMarker, bool bPressed);
// The text of a text control of the loaded screen (FastFont or bitmap text); false when
// there is none of that name.
bool SetControlText(const std::string& kControl, const std::string& kText);

// The graphics options page: eight selectors over the graphics settings.
class CGraphicsOptionsPage {
public:
    static constexpr int SELECTOR_COUNT = 8;
    // Selector order: kart resolution, trilinear filtering, lens flare, kart reflection,
    // kart shading, particles, multitexturing, measurement system.
    enum Selector : int {
        KART_RESOLUTION = 0, TRILERP, LENS_FLARE, KART_REFLECTION, KART_SHADING, PARTICLES, MULTITEXTURE,
        MEASUREMENT
    };
    // Each selector's labels, callback and element, attached on the settings' values; a
    // setting outside its labels is set back to 0 first.
    void Initialise();
    COptionSelector& GetSelector(int iIndex) { return m_akSelectors[static_cast<size_t>(iIndex)]; }

private:
    COptionSelector m_akSelectors[SELECTOR_COUNT];
};

// The program's page, made on first use; released in the program's shut-down (before the
// renderer) rather than by a static destructor.
CGraphicsOptionsPage& GetGraphicsOptionsPage();
void ReleaseGraphicsOptionsPage();
