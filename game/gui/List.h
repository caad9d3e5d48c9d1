// List: the scrolling list of the menu scripts, a container whose children are its rows
// (FastFont texts or buttons that screens add in code), stacked from its top edge down; only
// the rows that fit are shown. With its arrow image given it builds four scroll controls at
// its right edge (up arrow, down arrow, slider, slider track): arrows and the wheel move one
// row, the track and keys 5 and 6 a page, the slider drags. Selection types: 0 and 3 one row
// by click, 1 several up to maximum_selected, 2 the row under the pointer, 4 none;
// display_type 1 highlights the row under the pointer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/gui/Container.h"
#include "game/shell/ScriptArray.h"

class Button;
class FastFont;

class List : public Container {
public:
    enum SelectionType { SELECT_SINGLE = 0, SELECT_MULTIPLE = 1, SELECT_FOLLOW = 2, SELECT_SINGLE_ALT = 3,
                         SELECT_NONE = 4 };
    enum DisplayType { DISPLAY_PLAIN = 0, DISPLAY_HOVER = 1 };
    // Key actions the focused list answers.
    static constexpr int ACTION_UP = 1;
    static constexpr int ACTION_DOWN = 2;
    static constexpr int ACTION_PAGE_UP = 5;
    static constexpr int ACTION_PAGE_DOWN = 6;
    // Column stops kept of multi_column (later values are ignored).
    static constexpr int MAX_COLUMNS = 16;
    // Characters kept of one field of a row text taken from outside (pilot, server or
    // track names), so that a row of a few fields stays within a text's 256 characters.
    static constexpr size_t MAX_ROW_FIELD = 64;
    // Geometry of the scroll controls and the rows, in screen units.
    static constexpr float SCROLL_WIDTH = 0.03f;
    static constexpr float MIN_SLIDER_HEIGHT = 0.02f;
    static constexpr float ROW_MARGIN = 0.032f;
    static constexpr float ROW_TEXT_MARGIN = 0.05f;
    // The size of the rows added in code.
    static constexpr float ROW_RATIO = 0.27f;

    List();
    ~List() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // The scroll controls (when the arrow image is given), the column stops, the
    // activation handed to the scroll controls, then the container's load step.
    void OnLoaded() override;

    void OnMouseDown(float fX, float fY, int iButton) override;
    void OnMouseUp(float fX, float fY, int iButton) override;
    void OnMouseMove(float fX, float fY, int iButtons, float fWheel) override;
    // Rows take no characters.
    void OnChar(int iCharacter) override;
    void OnKey(int iKey) override;
    // The slider drag, the scroll controls, the pointer's hover, then the container's
    // update.
    void UpdateFrame() override;
    void Hide() override;
    void Show() override;
    void SetActivated(bool bActivated) override;
    void SetPressed(bool bPressed) override;
    // Moves the scroll controls with the list (a list placed by its container after it
    // was built); a shown list lays its rows out again.
    void SetPosition(float fX, float fY, float fZ) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void SetAlpha(float fAlpha) override;
    // The row takes the list's activation and alpha, then joins the rows.
    void AddChild(Control* pkRow) override;

    // With selection type 1 the current index, otherwise the first selected row; -1 for
    // none.
    int GetSelectedIndex() const;
    // Selects that row alone and scrolls it to the top (nothing for an index outside the
    // rows).
    void SelectRow(int iIndex);
    // Hides and deletes every row.
    void Clear();
    void SetAllSelected(bool bSelected);
    int CountSelected() const;
    // Hands the list's width and column stops to a text row.
    void ApplyColumns(FastFont* pkRow) const;
    // The width a text row may take (the list's less the room of the scroll controls).
    float GetRowTextWidth() const { return m_fWidth - ROW_TEXT_MARGIN; }
    void SetAlwaysShowScrollControls(bool bOn) { m_bAlwaysShowScroll = bOn; }
    // Stacks the rows from the scroll position down and shows those that fit; places the
    // slider and shows or hides the scroll controls. Nothing while the list is hidden.
    void Layout();
    // Scrolls up by about a page.
    void PageUp();

    // A field of a row text from outside, made safe for a row: the column separator and
    // control characters are dropped and at most MAX_ROW_FIELD characters kept.
    static std::string RowField(std::string_view kText);

    int GetRowCount() const { return m_iRowCount; }
    int GetScrollPosition() const { return m_iScroll; }
    void SetScrollPosition(int iPosition) { m_iScroll = iPosition; }
    int GetShownEnd() const { return m_iShownEnd; }
    int GetRowsThatFit() const { return m_iRowsThatFit; }
    float GetScrollStep() const { return m_fStep; }
    float GetSliderHeight() const { return m_fSliderHeight; }
    int GetCurrentIndex() const { return m_iCurrent; }
    int GetHoverIndex() const { return m_iHover; }
    int GetSelectionType() const { return m_iSelectionType; }
    int GetDisplayType() const { return m_iDisplayType; }
    int GetColumnCount() const { return m_iColumnCount; }
    float GetColumn(int iIndex) const { return iIndex >= 0 && iIndex < MAX_COLUMNS ? m_afColumns[iIndex] : 0.0f; }
    bool AreScrollControlsShown() const { return m_bScrollShown; }
    // The scroll controls: 0 up arrow, 1 down arrow, 2 slider, 3 slider track; null
    // without the arrow image.
    Button* GetScrollControl(int iIndex) const;

private:
    enum ScrollControl { UP_ARROW = 0, DOWN_ARROW = 1, SLIDER = 2, TRACK = 3, SCROLL_CONTROLS = 4 };
    bool HasScrollControls() const { return m_apkScroll[UP_ARROW] != nullptr; }
    // The largest scroll position: the rows that do not fit.
    int LastScrollPosition() const;
    void ShowScrollControls(bool bShow);
    static bool StrictlyInside(const BaseGUI* pkControl, float fX, float fY);

    int m_iRowCount = 0;
    int m_iScroll = 0;
    int m_iShownEnd = 0;
    int m_iSelectionType = SELECT_SINGLE;
    int m_iDisplayType = DISPLAY_PLAIN;
    int m_iHover = -1;
    std::string m_akImageFile[7];
    bool m_bScrollShown = false;
    std::unique_ptr<Button> m_apkScroll[SCROLL_CONTROLS];
    float m_fSliderHeight = 0.0f;
    float m_fStep = 0.0f;
    float m_fSubZ = 0.0f;
    int m_iRowsThatFit = 0;
    int m_iCurrent = -1;
    bool m_bListShown = false;
    int m_iMaximumSelected = -1;
    float m_afColumns[MAX_COLUMNS] = {};
    int m_iColumnCount = 0;
    ScriptArray<float> m_kMultiColumn;
    bool m_bAlwaysShowScroll = false;
    float m_fGrabOffset = 0.0f;
    bool m_bBuilt = false;
};
