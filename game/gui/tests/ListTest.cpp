// List: the rows that fit and the scroll step, scrolling kept in bounds by every way of
// moving it, the five selection types, the hover highlight, column stops, row texts from
// outside, and a first row without height.
#include "game/gui/List.h"

#include "game/gui/Button.h"
#include "game/gui/FastFont.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/gui/tests/WidgetTestSupport.h"
#include "game/sampledata/SampleImageBuilder.h"

namespace {

class ListTest : public guitest::GuiFixture {
protected:
    void TearDown() override
    {
        GetScreenManager()->SetRoot(nullptr);
        GuiFixture::TearDown();
    }
    // A list at (0.2, 0.2), 0.6 x 0.5, with scroll controls and the extra keys, and the
    // rows added in code (buttons of the heights given), shown in a full-screen root.
    List* ShowList(const std::string& kKeys, std::vector<float> kHeights)
    {
        const std::string kArrow = m_kFolder.Write("arrow.tga", "");
        EXPECT_EQ(LoadScript("new Container\n{\n name \"screen\"\n new List\n {\n  name \"list\"\n  x 0.2\n  y 0.2\n"
                             "  z 0.5\n  size_x 0.6\n  size_y 0.5\n  ArrowUpFile \"" + kArrow +
                             "\"\n  ArrowDownFile \"" + kArrow + "\"\n  SliderFile \"" + kArrow +
                             "\"\n  SliderBackGndFile \"" + kArrow + "\"\n" + kKeys + " }\n}\n"),
                  0);
        List* pkList = Find<List>("list");
        for (float fHeight : kHeights) {
            auto* pkRow = new Button(0, 0, 0.5f, 0.3f, fHeight, false);
            pkRow->OnLoaded();
            pkList->AddChild(pkRow);
        }
        GetScreenManager()->SetRoot(Find<Container>("screen"));
        return pkList;
    }
    static void ClickIn(List* pkList, const BaseGUI* pkControl, float fV = 0.5f)
    {
        float fX = 0, fY = 0;
        widgettest::PointIn(*pkControl, 0.5f, fV, fX, fY);
        pkList->OnMouseDown(fX, fY, 0);
        pkList->OnMouseUp(fX, fY, 0);
    }
    static void ClickRow(List* pkList, int iRow) { ClickIn(pkList, pkList->GetChild(iRow)); }
    static std::vector<int> Selected(const List* pkList)
    {
        std::vector<int> k;
        for (int i = 0; i < pkList->GetChildCount(); ++i)
            if (pkList->GetChild(i)->IsSelected())
                k.push_back(i);
        return k;
    }
};

TEST_F(ListTest, RowsThatFitStepSliderAndPlacement)
{
    const std::string kBackground = m_kFolder.Path("back.nif");
    ASSERT_TRUE(WriteSampleImageNif(kBackground, SampleCanvas(16, 16, SampleColour{0, 0, 200, 255}), false));
    List* pkList = ShowList("  background \"" + kBackground + "\"\n", std::vector<float>(10, 0.1f));
    ASSERT_TRUE(pkList->GetBackground() && !pkList->GetBackground()->GetTiles().empty());
    const auto kShown = DrawList();
    EXPECT_NE(std::find(kShown.begin(), kShown.end(), pkList->GetBackground()->GetTiles()[0]->GetPolygon()),
              kShown.end());
    EXPECT_EQ(pkList->GetRowsThatFit(), 4);  // trunc(0.468 / 0.1)
    EXPECT_FLOAT_EQ(pkList->GetScrollStep(), (0.5f - 0.06f) / 7.0f);
    EXPECT_FLOAT_EQ(pkList->GetSliderHeight(), pkList->GetScrollStep());
    EXPECT_EQ(pkList->GetShownEnd(), 4);
    for (int i = 0; i < 10; ++i) {
        const Control* pkRow = pkList->GetChild(i);
        EXPECT_EQ(pkRow->IsShown(), i < 4) << i;
        if (i < 4) {
            EXPECT_FLOAT_EQ(pkRow->GetX(), 0.223f);
            EXPECT_NEAR(pkRow->GetY(), 0.7f - 0.1f * float(i + 1) - 0.016f, 1e-6f) << i;
            EXPECT_NEAR(pkRow->GetWidth(), 0.524f, 1e-6f);
        }
    }
    // The list overflows: its scroll controls show, the slider at the top of the track.
    EXPECT_TRUE(pkList->AreScrollControlsShown());
    const Button* pkSlider = pkList->GetScrollControl(2);
    EXPECT_NEAR(pkSlider->GetY() + pkSlider->GetHeight(), 0.67f, 1e-6f);
    EXPECT_FLOAT_EQ(pkList->GetScrollControl(0)->GetX(), 0.77f);

    // A scroll position past the end is brought back, and the shown rows counted from there.
    pkList->SetScrollPosition(8);
    pkList->Layout();
    EXPECT_EQ(pkList->GetScrollPosition(), 6);
    EXPECT_EQ(pkList->GetShownEnd(), 10);
    EXPECT_TRUE(pkList->GetChild(9)->IsShown());
    EXPECT_NEAR(pkSlider->GetY(), 0.23f, 1e-6f);

    // Hidden: rows, scroll controls and all leave the draw list.
    GetScreenManager()->SetRoot(nullptr);
    EXPECT_TRUE(DrawList().empty());
}

TEST_F(ListTest, ScrollControlsShowOnlyWhenNeededOrAsked)
{
    List* pkList = ShowList("", {0.1f, 0.1f, 0.1f});
    EXPECT_EQ(pkList->GetShownEnd(), 3);
    EXPECT_FALSE(pkList->AreScrollControlsShown());
    EXPECT_FALSE(pkList->GetScrollControl(0)->IsShown());
    pkList->SetAlwaysShowScrollControls(true);
    pkList->Layout();
    EXPECT_TRUE(pkList->AreScrollControlsShown());
    EXPECT_TRUE(pkList->GetScrollControl(3)->IsShown());
}

TEST_F(ListTest, ScrollPositionStaysInBoundsWhateverMovesIt)
{
    List* pkList = ShowList("", std::vector<float>(10, 0.1f));
    pkList->SetFocus(true);
    Button* pkUp = pkList->GetScrollControl(0);
    Button* pkDown = pkList->GetScrollControl(1);
    Button* pkSlider = pkList->GetScrollControl(2);
    Button* pkTrack = pkList->GetScrollControl(3);
    // Grabs the slider at a point of it, moves the pointer by the distance (screen units)
    // and lets go.
    auto Drag = [&](float fBy) {
        float fX = 0, fY = 0;
        widgettest::PointIn(*pkSlider, 0.5f, 0.3f, fX, fY);
        pkList->OnMouseDown(fX, fY, 0);
        EXPECT_TRUE(pkSlider->IsPressed());
        GetScreenManager()->OnMouse(int(fX * 800), int((fY + fBy) * 600), 0, 0);
        pkList->UpdateFrame();
        pkList->OnMouseUp(fX, fY, 0);
    };
    const float fRow = pkList->GetScrollStep();
    struct Row {
        const char* m_pcWhat;
        int m_iFrom;
        std::function<void()> m_kMove;
        int m_iTimes;
        int m_iTo;
    };
    const Row akRows[] = {
        {"down arrow", 0, [&] { ClickIn(pkList, pkDown); }, 10, 6},
        {"up arrow", 6, [&] { ClickIn(pkList, pkUp); }, 10, 0},
        {"wheel down", 0, [&] { pkList->OnMouseMove(0.5f, 0.5f, 0, -1.0f); }, 10, 6},
        {"wheel up", 6, [&] { pkList->OnMouseMove(0.5f, 0.5f, 0, 1.0f); }, 10, 0},
        {"wheel moves one row whatever its amount", 0, [&] { pkList->OnMouseMove(0.5f, 0.5f, 0, -5.0f); }, 1, 1},
        {"key 2", 0, [&] { pkList->OnKey(2); }, 10, 6},
        {"key 1", 6, [&] { pkList->OnKey(1); }, 10, 0},
        {"key 6 once: a page down", 0, [&] { pkList->OnKey(6); }, 1, 3},
        {"key 6", 0, [&] { pkList->OnKey(6); }, 5, 6},
        {"key 5 once: a page up", 6, [&] { pkList->OnKey(5); }, 1, 3},
        {"key 5", 6, [&] { pkList->OnKey(5); }, 5, 0},
        {"track below the slider", 0, [&] { ClickIn(pkList, pkTrack, 0.05f); }, 5, 6},
        {"track above the slider", 6, [&] { ClickIn(pkList, pkTrack, 0.95f); }, 5, 0},
        {"slider dragged far down", 0, [&] { Drag(-1.0f); }, 1, 6},
        {"slider dragged far up", 6, [&] { Drag(1.0f); }, 1, 0},
        {"slider pressed without a move", 2, [&] { Drag(0.0f); }, 1, 2},
        {"slider dragged three rows down", 1, [&] { Drag(-3.1f * fRow); }, 1, 4},
        {"slider dragged two rows up", 4, [&] { Drag(1.9f * fRow); }, 1, 2},
    };
    for (const Row& k : akRows) {
        pkList->SetScrollPosition(k.m_iFrom);
        pkList->Layout();
        for (int i = 0; i < k.m_iTimes; ++i) {
            k.m_kMove();
            ASSERT_GE(pkList->GetScrollPosition(), 0) << k.m_pcWhat;
            ASSERT_LE(pkList->GetScrollPosition(), 6) << k.m_pcWhat;
        }
        EXPECT_EQ(pkList->GetScrollPosition(), k.m_iTo) << k.m_pcWhat;
        EXPECT_FALSE(pkSlider->IsPressed()) << k.m_pcWhat;
    }
    // Keys reach only a list with the focus.
    pkList->SetFocus(false);
    pkList->SetScrollPosition(0);
    pkList->OnKey(2);
    EXPECT_EQ(pkList->GetScrollPosition(), 0);
}

TEST_F(ListTest, SelectionTypes)
{
    struct Row {
        int m_iType;
        std::vector<int> m_kClicks;
        std::vector<int> m_kSelected;
        int m_iCurrent;
        int m_iSelectedIndex;
    };
    const Row akRows[] = {
        // One row by click; clicking the selected row again makes it the current one.
        {0, {1, 3}, {3}, -1, 3},
        {0, {1, 3, 3}, {3}, 3, 3},
        {3, {0, 2}, {2}, -1, 2},
        // Several up to maximum_selected 2; the third is refused; a click deselects.
        {1, {0, 1, 2}, {0, 1}, 1, 1},
        {1, {0, 1, 2, 0}, {1}, 0, 0},
        {1, {0, 0}, {}, 0, 0},
        // Clicks on the followed row deselect it.
        {2, {1, 1}, {}, 1, -1},
        // No selection at all.
        {4, {0, 1, 2}, {}, -1, -1},
    };
    for (const Row& k : akRows) {
        SCOPED_TRACE(k.m_iType);
        List* pkList = ShowList("  maximum_selected 2\n  selection_type " + std::to_string(k.m_iType) + "\n",
                                {0.1f, 0.1f, 0.1f, 0.1f});
        EXPECT_EQ(pkList->GetSelectedIndex(), -1);
        for (int iRow : k.m_kClicks)
            ClickRow(pkList, iRow);
        EXPECT_EQ(Selected(pkList), k.m_kSelected);
        EXPECT_EQ(pkList->GetCurrentIndex(), k.m_iCurrent);
        EXPECT_EQ(pkList->GetSelectedIndex(), k.m_iSelectedIndex);
        GetScreenManager()->SetRoot(nullptr);
        GetGlobalScriptManager()->Clear();
    }
}

TEST_F(ListTest, PointerSelectsOrHighlightsTheRowUnderIt)
{
    guitest::CountingSound kSound;
    List* pkFollow = ShowList("  selection_type 2\n", {0.1f, 0.1f, 0.1f});
    float fX = 0, fY = 0;
    widgettest::PointIn(*pkFollow->GetChild(2), 0.5f, 0.5f, fX, fY);
    pkFollow->OnMouseMove(fX, fY, 0, 0.0f);
    EXPECT_EQ(Selected(pkFollow), std::vector<int>{2});
    widgettest::PointIn(*pkFollow->GetChild(0), 0.5f, 0.5f, fX, fY);
    pkFollow->OnMouseMove(fX, fY, 0, 0.0f);
    EXPECT_EQ(Selected(pkFollow), std::vector<int>{0});
    GetScreenManager()->SetRoot(nullptr);
    GetGlobalScriptManager()->Clear();

    List* pkHover = ShowList("  selection_type 0\n  display_type 1\n", {0.1f, 0.1f, 0.1f});
    widgettest::PointIn(*pkHover->GetChild(1), 0.5f, 0.5f, fX, fY);
    GetScreenManager()->OnMouse(int(fX * 800), int(fY * 600), 0, 0);
    GetScreenManager()->UpdateRoot();
    EXPECT_TRUE(pkHover->GetChild(1)->IsOver());
    EXPECT_EQ(pkHover->GetHoverIndex(), 1);
    EXPECT_TRUE(GetScreenManager()->IsHover());
    EXPECT_EQ(std::count(kSound.m_kLog.begin(), kSound.m_kLog.end(), "hover"), 1);
    EXPECT_TRUE(Selected(pkHover).empty());
    // Off the rows: the highlight and the hover flag go.
    GetScreenManager()->OnMouse(10, 10, 0, 0);
    GetScreenManager()->UpdateRoot();
    EXPECT_FALSE(pkHover->GetChild(1)->IsOver());
    EXPECT_FALSE(GetScreenManager()->IsHover());
    // While a text box has the focus rows are not highlighted.
    GetScreenManager()->SetTextInput();
    GetScreenManager()->OnMouse(int(fX * 800), int(fY * 600), 0, 0);
    GetScreenManager()->UpdateRoot();
    EXPECT_FALSE(pkHover->GetChild(1)->IsOver());
    GetScreenManager()->ClearTextInput();
}

TEST_F(ListTest, AFirstRowWithoutHeightFitsNoRows)
{
    List* pkList = ShowList("", {0.0f, 0.1f, 0.1f});
    EXPECT_EQ(pkList->GetRowsThatFit(), 0);
    EXPECT_FLOAT_EQ(pkList->GetScrollStep(), 0.44f / 4.0f);
    for (int i = 0; i < 6; ++i)
        ClickIn(pkList, pkList->GetScrollControl(1));
    EXPECT_EQ(pkList->GetScrollPosition(), 3);
    EXPECT_LE(pkList->GetShownEnd(), 3);
    pkList->OnKey(5);
    GetScreenManager()->UpdateRoot();
    EXPECT_GE(pkList->GetScrollPosition(), 0);
}

TEST_F(ListTest, ColumnsRowTextsAndClearing)
{
    std::string kColumns = "  multi_column (";
    for (int i = 0; i < 20; ++i)
        kColumns += (i ? "," : "") + std::to_string(0.01 * (i + 1));
    List* pkList = ShowList(kColumns + ")\n", {0.1f, 0.1f});
    // Only 16 stops are kept; a text row gets them with the list's width.
    EXPECT_EQ(pkList->GetColumnCount(), List::MAX_COLUMNS);
    EXPECT_FLOAT_EQ(pkList->GetColumn(15), 0.16f);
    widgettest::AddEvenFont();
    FastFont kRow("a|b", 1.0f, NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), NiRgba(0, 0, 0, 0), 0);
    pkList->ApplyColumns(&kRow);
    kRow.SetText("a|b");
    EXPECT_FLOAT_EQ(kRow.GetTextWidth(), 0.01f + 0.03f);

    // Names from outside lose separators and control characters and are cut.
    EXPECT_EQ(List::RowField("Ma|x\x01\t!"), "Max!");
    EXPECT_EQ(List::RowField(std::string(300, 'n')).size(), List::MAX_ROW_FIELD);

    // A row made in code takes the list's activation.
    pkList->SetActivated(false);
    auto* pkLate = new Button(0, 0, 0.5f, 0.3f, 0.1f, false);
    pkLate->OnLoaded();
    pkList->AddChild(pkLate);
    EXPECT_FALSE(pkLate->IsActivated());
    EXPECT_FALSE(pkList->GetScrollControl(0)->IsActivated());

    pkList->SelectRow(-1);
    pkList->SelectRow(3);
    EXPECT_EQ(pkList->GetSelectedIndex(), -1);
    pkList->SelectRow(2);
    EXPECT_EQ(pkList->GetSelectedIndex(), 2);
    EXPECT_EQ(pkList->GetScrollPosition(), 0);  // three rows fit
    pkList->Clear();
    EXPECT_EQ(pkList->GetChildCount(), 0);
    EXPECT_EQ(pkList->GetSelectedIndex(), -1);
    pkList->Layout();
    EXPECT_EQ(pkList->GetShownEnd(), 0);
}

}  // namespace
