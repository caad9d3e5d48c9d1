// TextBox: typed sequences against the limits, erase and validate, focus and the
// text-input mode, the change callback, the blinking cursor on a stepped menu clock, and
// the quads it builds.
#include "game/gui/TextBox.h"

#include <cmath>
#include <cstdio>

#include "game/gui/FastFont.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/gui/tests/WidgetTestSupport.h"

namespace {

class TextBoxTest : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        widgettest::AddEvenFont();
    }
    void TearDown() override
    {
        GetScreenManager()->SetRoot(nullptr);
        GetScreenManager()->ClearTextInput();
        GuiFixture::TearDown();
    }
    // A full-screen container with the box "box" across the whole width at y 0.5, 0.08 high,
    // with the extra keys; shown as the root.
    TextBox* ShowBox(const std::string& kKeys)
    {
        EXPECT_EQ(LoadScript("new Container\n{\n name \"screen\"\n new TextBox\n {\n  name \"box\"\n  x 0\n  y 0.5\n"
                             "  z 0.4\n  size_x 1\n  size_y 0.08\n  text_size_x 1\n" +
                             kKeys + " }\n}\n"),
                  0);
        GetScreenManager()->SetRoot(Find<Container>("screen"));
        return Find<TextBox>("box");
    }
    // Runs the steps, a frame after each: "{in}" clicks the box, "{out}" clicks beside it,
    // "{7}" and "{11}" are actions, any other character is typed.
    void Run(const std::string& kSteps)
    {
        Container* pkRoot = GetScreenManager()->GetRoot();
        for (size_t i = 0; i < kSteps.size(); ++i) {
            if (kSteps[i] == '{') {
                const size_t uiEnd = kSteps.find('}', i);
                const std::string kToken = kSteps.substr(i + 1, uiEnd - i - 1);
                i = uiEnd;
                if (kToken == "in" || kToken == "out") {
                    const float fY = kToken == "in" ? 0.54f : 0.2f;
                    pkRoot->OnMouseDown(0.5f, fY, 0);
                    pkRoot->OnMouseUp(0.5f, fY, 0);
                } else {
                    pkRoot->OnKey(std::stoi(kToken));
                }
            } else {
                pkRoot->OnChar(static_cast<unsigned char>(kSteps[i]));
            }
            GetScreenManager()->UpdateRoot();
        }
    }
    // The width of "ab" as the box shows it plus that of 'c' as the box measures it: the
    // text area at which 'c' no longer fits after "ab".
    static std::string AbcLimit(bool bJustOver)
    {
        FastFont kAb("ab", 1.0f, NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), NiRgba(0, 0, 0, 0), 0);
        float f = kAb.GetTextWidth() + MeasureText(1.0f, "c", 0);
        if (bJustOver)
            f = std::nextafter(f, 1.0f);
        char ac[64];
        std::snprintf(ac, sizeof ac, "  text_size_x %.9g\n", f);
        return ac;
    }
};

TEST_F(TextBoxTest, TypedSequencesFollowTheLimitsFocusAndValidation)
{
    struct Row {
        const char* m_pcWhat;
        std::string m_kKeys;
        const char* m_pcSteps;
        const char* m_pcText;
        bool m_bEntered, m_bFocus, m_bTextInput;
        int m_iCalls;
    };
    const Row akRows[] = {
        {"count limit 8", "  text_max 8\n", "{in}abcdefghij", "abcdefgh", false, true, true, 9},
        {"no count limit", "", "{in}abcdefghij", "abcdefghij", false, true, true, 11},
        {"reaching the width exactly", AbcLimit(false), "{in}abc", "ab", false, true, true, 3},
        {"just within the width", AbcLimit(true), "{in}abc", "abc", false, true, true, 4},
        {"vertical bar refused", "", "{in}a|b", "ab", false, true, true, 3},
        {"backspace and erase on empty text", "", "{in}\b{7}", "", false, true, true, 1},
        {"backspace", "", "{in}abc\b", "ab", false, true, true, 5},
        {"erase action", "", "{in}abc{7}{7}", "a", false, true, true, 6},
        {"validate drops the focus", "", "{in}ab{11}", "ab", true, false, false, 4},
        {"validate keeps the focus", "  keepFocusOnEnter 1\n", "{in}ab{11}", "ab", true, true, true, 3},
        {"click elsewhere validates", "", "{in}ab{out}", "ab", true, false, false, 4},
        {"click elsewhere only drops the focus", "  generateEnterOnMissClick 0\n", "{in}ab{out}", "ab", false, false,
         false, 4},
        {"unfocused box ignores everything", "", "ab\b{7}{11}", "", false, false, false, 0},
    };
    for (const Row& k : akRows) {
        SCOPED_TRACE(k.m_pcWhat);
        TextBox* pkBox = ShowBox(k.m_kKeys);
        ASSERT_TRUE(pkBox);
        int iCalls = 0;
        pkBox->SetChangeCallback([&iCalls](std::string&) { ++iCalls; });
        Run(k.m_pcSteps);
        EXPECT_EQ(pkBox->GetText(), k.m_pcText);
        EXPECT_EQ(pkBox->IsEntered(), k.m_bEntered);
        EXPECT_EQ(pkBox->HasFocus(), k.m_bFocus);
        EXPECT_EQ(GetScreenManager()->IsTextInput(), k.m_bTextInput);
        EXPECT_EQ(iCalls, k.m_iCalls);
        GetScreenManager()->SetRoot(nullptr);
        GetGlobalScriptManager()->Clear();
    }
}

TEST_F(TextBoxTest, CallbackFiltersTheTextAndTheScreenTakesIt)
{
    TextBox* pkBox = ShowBox("");
    // A filter that keeps digits only (a kart-number box).
    pkBox->SetChangeCallback([](std::string& rkText) {
        std::string kDigits;
        for (char c : rkText)
            if (c >= '0' && c <= '9')
                kDigits += c;
        rkText = kDigits;
    });
    Run("{in}4x2{11}");
    EXPECT_EQ(pkBox->GetText(), "42");
    ASSERT_TRUE(pkBox->GetTextFont());
    EXPECT_EQ(pkBox->GetTextFont()->GetText(), "42");
    EXPECT_TRUE(pkBox->IsEntered());
    EXPECT_EQ(pkBox->TakeText(), "42");
    EXPECT_FALSE(pkBox->IsEntered());

    // A callback that assigns the text itself is not called again from inside.
    int iCalls = 0;
    pkBox->SetChangeCallback([&](std::string&) {
        if (++iCalls == 1)
            pkBox->AssignText("7");
    });
    pkBox->AssignText(pkBox->GetText());
    EXPECT_EQ(iCalls, 1);
    EXPECT_EQ(pkBox->GetText(), "7");
    EXPECT_TRUE(pkBox->HasChangeCallback());

    pkBox->SetChangeCallback({});
    pkBox->ClearText();
    EXPECT_EQ(pkBox->GetText(), "");
    EXPECT_FALSE(pkBox->GetTextFont());
}

TEST_F(TextBoxTest, CursorChangesAtTheFirstFrameMoreThanABlinkAfterTheLastChange)
{
    TextBox* pkBox = ShowBox("");
    auto FrameAt = [&](float fClock) {
        GetScreenManager()->SetMenuClock(fClock);
        GetScreenManager()->UpdateRoot();
        return pkBox->IsCursorVisible();
    };
    auto Listed = [&] {
        const auto kList = DrawList();
        return std::find(kList.begin(), kList.end(), pkBox->GetCursorPolygon()) != kList.end();
    };
    GetScreenManager()->SetMenuClock(8.0f);
    Run("{in}");
    EXPECT_TRUE(pkBox->IsCursorVisible());
    EXPECT_TRUE(Listed());
    // Times exact in binary: 0.296875 s after the change is not yet more than 0.3 s.
    const struct {
        float m_fClock;
        bool m_bVisible;
    } akFrames[] = {{8.125f, true}, {8.25f, true}, {8.296875f, true}, {8.3125f, false}, {8.59375f, false},
                    {8.625f, true}};
    for (const auto& k : akFrames) {
        EXPECT_EQ(FrameAt(k.m_fClock), k.m_bVisible) << k.m_fClock;
        EXPECT_EQ(Listed(), k.m_bVisible) << k.m_fClock;
    }
    // Without the focus the cursor leaves at the next frame and stays away.
    pkBox->SetFocus(false);
    EXPECT_FALSE(FrameAt(9.0f));
    EXPECT_FALSE(FrameAt(10.0f));
    EXPECT_FALSE(Listed());
}

TEST_F(TextBoxTest, BuildPlacesTextAreaBackgroundAndCursor)
{
    const std::string kImage = m_kFolder.Write("back.tga", "");
    ASSERT_EQ(LoadScript("new Container\n{\n name \"screen\"\n"
                         " new TextBox\n {\n  name \"plain\"\n  x 0.2\n  y 0.3\n  z 0.5\n  size_x 0.4\n  size_y 0.1\n"
                         "  text_x 0.25\n  text_y 1.5\n  text_size_x 0.9\n }\n"
                         " new TextBox\n {\n  name \"image\"\n  x 0.2\n  y 0.6\n  z 0.5\n  size_x 0.4\n  size_y 0.1\n"
                         "  initial_image \"" + kImage + "\"\n }\n}\n"),
              0);
    auto* pkPlain = Find<TextBox>("plain");
    auto* pkImage = Find<TextBox>("image");
    ASSERT_TRUE(pkPlain && pkImage);
    // Relative to the box, held to 0..1, and the width cut at the box's right edge.
    EXPECT_FLOAT_EQ(pkPlain->GetTextX(), 0.3f);
    EXPECT_FLOAT_EQ(pkPlain->GetTextY(), 0.4f);
    EXPECT_FLOAT_EQ(pkPlain->GetTextSizeX(), 0.3f);
    EXPECT_FLOAT_EQ(pkPlain->GetCursorHeight(), 0.095f);
    // A background only for preloaded state images.
    EXPECT_FALSE(pkPlain->GetGeometry());
    ASSERT_TRUE(pkImage->GetGeometry());
    EXPECT_FLOAT_EQ(pkImage->GetGeometry()->m_pVertex[2].x, 0.6f);
    EXPECT_FLOAT_EQ(pkImage->GetGeometry()->m_pVertex[2].y, 0.7f);

    // The cursor sits after the text, in front of the box, 0.02 wide.
    GetScreenManager()->SetRoot(Find<Container>("screen"));
    pkPlain->AssignText("abc");
    ASSERT_TRUE(pkPlain->GetTextFont());
    const float fWidth = pkPlain->GetTextFont()->GetTextWidth();
    EXPECT_FLOAT_EQ(fWidth, 0.09f);
    const NiVec3* pkCursor = pkPlain->GetCursorPolygon()->m_pVertex;
    EXPECT_FLOAT_EQ(pkCursor[0].x, 0.3f + fWidth);
    EXPECT_NEAR(pkCursor[1].x - pkCursor[0].x, 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(pkCursor[0].y, 0.3f + 0.05f - 0.095f * 0.5f);
    EXPECT_FLOAT_EQ(pkCursor[0].z, 0.47f);
    EXPECT_FLOAT_EQ(pkPlain->GetTextFont()->GetZ(), 0.47f);

    // Hidden: no text, no cursor, no background in the draw list.
    GetScreenManager()->SetRoot(nullptr);
    EXPECT_TRUE(DrawList().empty());
}

TEST_F(TextBoxTest, ABoxDeletedWithTheFocusEndsTheTextInputMode)
{
    TextBox* pkBox = ShowBox("");
    Run("{in}ab");
    ASSERT_TRUE(GetScreenManager()->IsTextInput());
    GetScreenManager()->SetRoot(nullptr);
    GetGlobalScriptManager()->Clear();
    (void)pkBox;
    EXPECT_FALSE(GetScreenManager()->IsTextInput());
    EXPECT_TRUE(DrawList().empty());
}

}  // namespace
