// List: rows, scrolling, the scroll controls and the selection behaviours.
#include "game/gui/List.h"

#include <algorithm>
#include <climits>

#include "game/gui/Button.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/FastFont.h"
#include "game/gui/WidgetQuads.h"

namespace {

enum ImageFile { ARROW_UP, ARROW_DOWN, SLIDER_IMAGE, TRACK_IMAGE, ARROW_UP_OVER, ARROW_DOWN_OVER, SLIDER_OVER };
constexpr const char* IMAGE_KEYS[7] = {"ArrowUpFile",       "ArrowDownFile",       "SliderFile",      "SliderBackGndFile",
                                       "ArrowUpFileSelect", "ArrowDownFileSelect", "SliderFileSelect"};

const char* NameOrNone(const std::string& kName)
{
    return kName.empty() ? nullptr : kName.c_str();
}

}  // namespace

List::List()
{
    for (int i = 0; i < 7; ++i)
        AddProperty(IMAGE_KEYS[i], ScriptBinding::BindString(&m_akImageFile[i]));
    AddProperty("selection_type", ScriptBinding::BindInt(&m_iSelectionType));
    AddProperty("display_type", ScriptBinding::BindInt(&m_iDisplayType));
    AddProperty("maximum_selected", ScriptBinding::BindInt(&m_iMaximumSelected));
    AddProperty("multi_column", ScriptBinding::BindFloatList(&m_kMultiColumn));
}

List::~List() = default;

const char* List::GetClassName() const
{
    return "List";
}

bool List::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "List" || Container::IsKindOf(kClassName);
}

Button* List::GetScrollControl(int iIndex) const
{
    return iIndex >= 0 && iIndex < SCROLL_CONTROLS ? m_apkScroll[iIndex].get() : nullptr;
}

void List::OnLoaded()
{
    m_fSubZ = m_fZ - 0.03f;
    if (!m_akImageFile[ARROW_UP].empty()) {
        const float fLeft = m_fX + m_fWidth - SCROLL_WIDTH;
        struct ScrollPlacement {
            float y, z, h;
            int iImage, iOver;
        };
        const ScrollPlacement akPlacements[SCROLL_CONTROLS] = {
            {m_fY + m_fHeight - SCROLL_WIDTH, m_fZ - 0.06f, SCROLL_WIDTH, ARROW_UP, ARROW_UP_OVER},
            {m_fY, m_fZ - 0.06f, SCROLL_WIDTH, ARROW_DOWN, ARROW_DOWN_OVER},
            {m_fY + m_fHeight * 0.5f - 0.06f, m_fZ - 0.06f, SCROLL_WIDTH, SLIDER_IMAGE, SLIDER_OVER},
            {m_fY + SCROLL_WIDTH, m_fZ - 0.03f, m_fHeight - 0.06f, TRACK_IMAGE, -1},
        };
        for (int i = 0; i < SCROLL_CONTROLS; ++i) {
            const ScrollPlacement& k = akPlacements[i];
            m_apkScroll[i] = std::make_unique<Button>(fLeft, k.y, k.z, SCROLL_WIDTH, k.h, true);
            m_apkScroll[i]->SetImages(m_akImageFile[k.iImage].c_str(), true,
                                      k.iOver >= 0 ? NameOrNone(m_akImageFile[k.iOver]) : nullptr, true, nullptr,
                                      false);
            m_apkScroll[i]->OnLoaded();
        }
    }
    if (m_kMultiColumn.GetCount() > 0) {
        m_iColumnCount = std::min(m_kMultiColumn.GetCount(), MAX_COLUMNS);
        for (int i = 0; i < m_iColumnCount; ++i)
            m_afColumns[i] = m_kMultiColumn[i];
    }
    SetActivated(m_bActivated);
    Container::OnLoaded();
    m_bBuilt = true;
}

int List::LastScrollPosition() const
{
    return std::max(m_iRowCount - m_iRowsThatFit, 0);
}

bool List::StrictlyInside(const BaseGUI* pkControl, float fX, float fY)
{
    return pkControl && pkControl->GetX() < fX && fX < pkControl->GetX() + pkControl->GetWidth() &&
           pkControl->GetY() < fY && fY < pkControl->GetY() + pkControl->GetHeight();
}

void List::ShowScrollControls(bool bShow)
{
    if (!HasScrollControls() || bShow == m_bScrollShown)
        return;
    for (auto& spControl : m_apkScroll) {
        if (bShow)
            spControl->Show();
        else
            spControl->Hide();
    }
    m_bScrollShown = bShow;
}

void List::Layout()
{
    if (!m_bListShown)
        return;
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->Hide();
    m_iRowCount = GetChildCount();
    if (m_iRowCount > 0) {
        // A first row without height fits no rows (rather than dividing by zero).
        const float fRowHeight = GetChild(0)->GetHeight();
        m_iRowsThatFit =
            fRowHeight > 0.0f ? widget::TruncHeld((m_fHeight - ROW_MARGIN) / fRowHeight, 0, INT_MAX) : 0;
    }
    int iOver = m_iRowCount - m_iRowsThatFit;
    const float fSpan = m_fHeight - 0.06f;
    if (iOver < 1) {
        iOver = 0;
        m_fStep = fSpan;
    } else {
        m_fStep = fSpan / static_cast<float>(iOver + 1);
    }
    m_fSliderHeight = std::max(m_fStep, MIN_SLIDER_HEIGHT);
    m_iShownEnd = m_iScroll;
    if (Button* pkSlider = m_apkScroll[SLIDER].get()) {
        pkSlider->SetSize(SCROLL_WIDTH, m_fSliderHeight);
        const float fTop = m_fY + m_fHeight - m_fStep * static_cast<float>(m_iScroll) - SCROLL_WIDTH - m_fSliderHeight;
        pkSlider->SetPosition(m_fX + m_fWidth - SCROLL_WIDTH, std::max(m_fY + SCROLL_WIDTH, fTop), m_fZ - 0.06f);
    }
    if (iOver < m_iScroll)
        m_iScroll = iOver;
    m_iScroll = std::max(m_iScroll, 0);
    // The shown rows are counted from the position they start at.
    m_iShownEnd = m_iScroll;
    bool bOverflow = false;
    if (m_iRowCount > 0) {
        float fStacked = 0.0f;
        for (int i = m_iScroll; i < m_iRowCount; ++i) {
            Control* pkRow = GetChild(i);
            const float fHeight = pkRow->GetHeight();
            pkRow->SetSize(m_fWidth - 0.076f, fHeight);
            if (fStacked + fHeight > m_fHeight - ROW_MARGIN) {
                bOverflow = true;
                break;
            }
            fStacked += fHeight;
            pkRow->SetPosition(m_fX + 0.023f, m_fY + m_fHeight - fStacked - 0.016f, m_fZ - 0.03f);
            pkRow->Show();
            ++m_iShownEnd;
        }
    }
    ShowScrollControls(bOverflow || m_iScroll > 0 || m_bAlwaysShowScroll);
}

void List::PageUp()
{
    if (GetChildCount() < 1)
        return;
    m_iShownEnd = m_iScroll;
    const Control* pkTop = GetChild(m_iScroll);
    float fHeight = pkTop ? pkTop->GetHeight() : 0.0f;
    for (int i = GetChildCount() - 1; i >= 1; --i) {
        fHeight += GetChild(i)->GetHeight();
        if (fHeight > m_fHeight - ROW_MARGIN)
            break;
        m_iScroll = std::max(m_iScroll - 1, 0);
    }
    Layout();
}

void List::OnMouseDown(float fX, float fY, int)
{
    CScreenManager* pkScreens = GetScreenManager();
    auto Click = [&] {
        if (m_bActivated)
            pkScreens->PlayClickSound();
    };
    if (HasScrollControls()) {
        if (StrictlyInside(m_apkScroll[UP_ARROW].get(), fX, fY)) {
            Click();
            if (m_iScroll >= 1) {
                --m_iScroll;
                Layout();
            }
            return;
        }
        if (StrictlyInside(m_apkScroll[DOWN_ARROW].get(), fX, fY)) {
            Click();
            if (m_iScroll < LastScrollPosition()) {
                ++m_iScroll;
                Layout();
            }
            return;
        }
        Button* pkSlider = m_apkScroll[SLIDER].get();
        if (StrictlyInside(pkSlider, fX, fY)) {
            m_fGrabOffset = pkSlider->GetY() + m_fSliderHeight * 0.5f - fY;
            Click();
            pkSlider->SetPressed(true);
            return;
        }
        if (StrictlyInside(m_apkScroll[TRACK].get(), fX, fY)) {
            Click();
            if (fY > pkSlider->GetY()) {
                PageUp();
            } else {
                m_iScroll = std::max(m_iShownEnd - 1, 0);
                Layout();
            }
            return;
        }
    }
    if (m_iSelectionType != SELECT_NONE) {
        for (int i = m_iScroll; i < m_iShownEnd && i < GetChildCount(); ++i) {
            Control* pkRow = GetChild(i);
            if (!StrictlyInside(pkRow, fX, fY))
                continue;
            const bool bSingle = m_iSelectionType == SELECT_SINGLE || m_iSelectionType == SELECT_SINGLE_ALT;
            if (pkRow->IsSelected()) {
                if (m_iSelectionType == SELECT_MULTIPLE || m_iSelectionType == SELECT_FOLLOW)
                    pkRow->SetSelected(false);
                m_iCurrent = i;
                continue;
            }
            if (bSingle)
                SetAllSelected(false);
            if (m_iSelectionType == SELECT_MULTIPLE) {
                if (m_iMaximumSelected != -1 && CountSelected() >= m_iMaximumSelected)
                    continue;
                pkRow->SetSelected(true);
                Click();
                m_iCurrent = i;
            } else {
                pkRow->SetSelected(true);
                Click();
            }
        }
    }
    Layout();
}

void List::OnMouseUp(float, float, int)
{
    if (HasScrollControls())
        m_apkScroll[SLIDER]->SetPressed(false);
}

void List::OnMouseMove(float fX, float fY, int, float fWheel)
{
    CScreenManager* pkScreens = GetScreenManager();
    bool bLayoutDue = false;
    if (m_iDisplayType == DISPLAY_HOVER || m_iSelectionType == SELECT_FOLLOW) {
        for (int i = 0; i < GetChildCount(); ++i) {
            Control* pkRow = GetChild(i);
            const bool bShownRow = i >= m_iScroll && i < m_iShownEnd;
            if (!StrictlyInside(pkRow, fX, fY)) {
                if (m_iDisplayType == DISPLAY_HOVER && pkRow->IsOver()) {
                    pkRow->SetOver(false);
                    if (!bLayoutDue)
                        pkScreens->ClearHover();
                    bLayoutDue = true;
                }
            } else if (bShownRow) {
                if (m_iSelectionType != SELECT_FOLLOW && m_iDisplayType == DISPLAY_HOVER) {
                    if (!pkScreens->IsTextInput() && !pkRow->IsOver()) {
                        pkRow->SetOver(true);
                        if (m_bActivated)
                            pkScreens->PlayHoverSound();
                        m_iHover = i;
                        bLayoutDue = true;
                    }
                } else if (m_iSelectionType == SELECT_FOLLOW && !pkRow->IsSelected()) {
                    SetAllSelected(false);
                    pkRow->SetSelected(true);
                    bLayoutDue = true;
                }
            }
        }
    }
    if (fWheel != 0.0f) {
        // One row per event, whatever the amount.
        if (fWheel > 0.0f && m_iScroll >= 1)
            --m_iScroll;
        else if (fWheel < 0.0f && m_iScroll < LastScrollPosition())
            ++m_iScroll;
        Layout();
        bLayoutDue = false;
    }
    if (HasScrollControls()) {
        for (int i : {UP_ARROW, DOWN_ARROW, TRACK, SLIDER}) {
            Button* pkControl = m_apkScroll[i].get();
            if (StrictlyInside(pkControl, fX, fY) && !pkScreens->IsTextInput() && pkControl->IsActivated()) {
                if (!pkControl->IsOver())
                    pkControl->OnMouseEnter();
                pkControl->SetOver(true);
            } else {
                if (pkControl->IsOver())
                    pkControl->OnMouseLeave();
                pkControl->SetOver(false);
            }
        }
    }
    if (bLayoutDue)
        Layout();
}

void List::OnChar(int) {}

void List::OnKey(int iKey)
{
    if (!m_bFocus)
        return;
    switch (iKey) {
    case ACTION_UP:
        if (m_iScroll >= 1) {
            --m_iScroll;
            Layout();
        }
        break;
    case ACTION_DOWN:
        if (m_iScroll < LastScrollPosition()) {
            ++m_iScroll;
            Layout();
        }
        break;
    case ACTION_PAGE_UP:
        PageUp();
        break;
    case ACTION_PAGE_DOWN:
        m_iScroll = std::max(m_iShownEnd - 1, 0);
        Layout();
        break;
    default:
        break;
    }
}

void List::UpdateFrame()
{
    CScreenManager* pkScreens = GetScreenManager();
    const float fMouseX = pkScreens->GetMouseX();
    const float fMouseY = pkScreens->GetMouseY();
    if (HasScrollControls() && m_apkScroll[SLIDER]->IsPressed()) {
        // The slider follows the point it was grabbed at: the scroll position whose slider
        // lies nearest to it (a press without a move leaves the list where it is).
        const float fRows =
            (m_fY + m_fHeight - m_fGrabOffset - SCROLL_WIDTH - fMouseY - m_fSliderHeight * 0.5f) / m_fStep;
        m_iScroll = widget::TruncHeld(fRows + 0.5f, 0, LastScrollPosition());
        Layout();
    }
    if (HasScrollControls())
        for (int i : {UP_ARROW, DOWN_ARROW, TRACK, SLIDER})
            m_apkScroll[i]->UpdateFrame();
    OnMouseMove(fMouseX, fMouseY, 0, 0.0f);
    Container::UpdateFrame();
}

void List::Show()
{
    m_bListShown = true;
    m_bScrollShown = false;
    m_iRowCount = GetChildCount();
    Control::Show();
    ShowBackground();
    Layout();
    m_iHover = -1;
}

void List::Hide()
{
    m_bListShown = false;
    Container::Hide();
    // Show put the background into the draw list whatever its kind: it leaves it here.
    if (GetBackground())
        GetBackground()->Hide();
    if (m_bScrollShown)
        ShowScrollControls(false);
}

void List::SetActivated(bool bActivated)
{
    for (auto& spControl : m_apkScroll)
        if (spControl)
            spControl->SetActivated(bActivated);
    Container::SetActivated(bActivated);
}

void List::SetPressed(bool bPressed)
{
    Container::SetPressed(bPressed);
    if (!bPressed)
        for (auto& spControl : m_apkScroll)
            if (spControl)
                spControl->SetPressed(false);
}

void List::SetAlpha(float fAlpha)
{
    for (auto& spControl : m_apkScroll)
        if (spControl)
            spControl->SetAlpha(fAlpha);
    Container::SetAlpha(fAlpha);
}

void List::SetPosition(float fX, float fY, float fZ)
{
    const float fDx = fX - m_fX;
    const float fDy = fY - m_fY;
    const float fOldZ = m_fZ;
    Container::SetPosition(fX, fY, fZ);
    if (!m_bBuilt || (fDx == 0.0f && fDy == 0.0f && m_fZ == fOldZ))
        return;
    const float fDz = m_fZ - fOldZ;
    m_fSubZ += fDz;
    for (auto& spControl : m_apkScroll)
        if (spControl)
            spControl->SetPosition(spControl->GetX() + fDx, spControl->GetY() + fDy, spControl->GetZ() + fDz);
    Layout();
}

void List::OnMouseEnter()
{
    RunEvent(ON_ENTER);
}

void List::OnMouseLeave()
{
    RunEvent(ON_EXIT);
}

void List::AddChild(Control* pkRow)
{
    if (!pkRow)
        return;
    pkRow->SetActivated(m_bActivated);
    if (m_fAlpha >= 0.0f)
        pkRow->SetAlpha(m_fAlpha);
    Container::AddChild(pkRow);
}

int List::GetSelectedIndex() const
{
    if (m_iSelectionType == SELECT_MULTIPLE)
        return m_iCurrent;
    for (int i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->IsSelected())
            return i;
    return -1;
}

void List::SelectRow(int iIndex)
{
    if (iIndex < 0 || iIndex >= GetChildCount())
        return;
    SetAllSelected(false);
    GetChild(iIndex)->SetSelected(true);
    m_iScroll = iIndex;
    m_iCurrent = iIndex;
    Layout();
}

void List::Clear()
{
    while (GetChildCount() > 0) {
        Control* pkRow = GetChild(0);
        pkRow->Hide();
        RemoveChild(pkRow);
        delete pkRow;
    }
    m_iRowsThatFit = 0;
    m_iRowCount = 0;
    m_iShownEnd = 0;
    m_iScroll = 0;
    m_iCurrent = -1;
    m_iHover = -1;
}

void List::SetAllSelected(bool bSelected)
{
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->SetSelected(bSelected);
}

int List::CountSelected() const
{
    int iCount = 0;
    for (int i = 0; i < GetChildCount(); ++i)
        iCount += GetChild(i)->IsSelected() ? 1 : 0;
    return iCount;
}

void List::ApplyColumns(FastFont* pkRow) const
{
    if (!pkRow)
        return;
    pkRow->SetMaxWidth(GetRowTextWidth());
    pkRow->SetColumnCount(m_iColumnCount);
    for (int i = 0; i < m_iColumnCount; ++i)
        pkRow->SetColumn(i, m_afColumns[i]);
}

std::string List::RowField(std::string_view kText)
{
    std::string kField;
    for (char c : kText) {
        const auto uc = static_cast<unsigned char>(c);
        if (uc < ' ' || uc == 127 || c == FastFont::SEPARATOR)
            continue;
        if (kField.size() >= MAX_ROW_FIELD)
            break;
        kField += c;
    }
    return kField;
}
