// Texts: layout (advances in whole pixels, one-character texts, column stops, maximum
// width, limits of the tables), pages and colours; buttons' image swap and sounds.
#include "game/gui/Button.h"
#include "game/gui/FastFont.h"
#include "game/gui/tests/GuiTestSupport.h"

namespace {

using guitest::GuiFixture;

class FastFontTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        FontGlyphTable kTable{};
        kTable['A'] = {0, 0, 19, 29, 0};
        kTable['a'] = {0, 0, 20, 29, 0};   // 20 texels: 48 pixels at 800
        kTable['b'] = {30, 0, 63, 29, 0};  // 33 texels: 79 pixels, not 80
        kTable['|'] = {70, 0, 73, 29, 0};
        kTable[' '] = {0, 0, 14, 0, 0};
        kTable[0xE9] = {0, 0, 20, 29, 1};  // on the second page
        AddFont("data/fonts/p0.nif", "data/fonts/p1.nif", kTable);
    }
    // Relative x of the first vertex of character i.
    static float CharacterX(const FastFont& kText, int i) { return kText.GetGeometry()->m_pVertex[4 * i].x; }
};

TEST_F(FastFontTest, LayoutAdvancesInWholePixelsAndRespectsItsLimits)
{
    struct Case {
        const char* m_pcWhat;
        std::string m_kText;
        float m_fMaxWidth;
        float m_fWidth;
        int m_iVertices;
    };
    const std::string kLong(300, 'a');
    const Case kCases[] = {
        {"one character", "a", 0, 48.0f / 800, 5},
        {"33 texels", "b", 0, 79.0f / 800, 5},
        {"two characters", "ab", 0, 127.0f / 800, 8},
        {"cut at the maximum width", "aaaa", 0.1f, 0.12f, 16},
        {"longer than 256 characters", kLong, 0, 256 * 0.06f, 1024},
    };
    for (const Case& k : kCases) {
        FastFont kText;
        kText.SetMaxWidth(k.m_fMaxWidth);
        kText.SetText(k.m_kText.c_str());
        ASSERT_NE(kText.GetGeometry(), nullptr) << k.m_pcWhat;
        EXPECT_NEAR(kText.GetTextWidth(), k.m_fWidth, 1e-4f) << k.m_pcWhat;
        EXPECT_NEAR(kText.GetWidth(), k.m_fWidth, 1e-4f) << k.m_pcWhat;
        EXPECT_EQ(kText.GetVertexCount(), k.m_iVertices) << k.m_pcWhat;
        EXPECT_EQ(kText.GetGeometry()->m_usVertices, k.m_iVertices) << k.m_pcWhat;
        EXPECT_NEAR(kText.GetHeight(), 29 * FastFont::HEIGHT_SCALE, 1e-6f) << k.m_pcWhat;
    }
    // A one-character text repeats its fourth vertex, position and texture coordinates.
    FastFont kOne;
    kOne.SetText("a");
    const NiScreenPolygon* pkOne = kOne.GetGeometry();
    EXPECT_EQ(pkOne->m_pVertex[4], pkOne->m_pVertex[3]);
    EXPECT_EQ(pkOne->m_pTexture[4], pkOne->m_pTexture[3]);
    EXPECT_EQ(pkOne->m_pTexture[0], NiVec2(0, 0));
    EXPECT_EQ(pkOne->m_pTexture[3], NiVec2(21.0f / 256, 30.0f / 256));
    // An empty text builds nothing and keeps the size.
    kOne.SetText("");
    EXPECT_EQ(kOne.GetGeometry(), nullptr);
    EXPECT_EQ(kOne.GetTextWidth(), 0.0f);
    EXPECT_NEAR(kOne.GetWidth(), 0.06f, 1e-6f);
}

TEST_F(FastFontTest, SeparatorsMoveToColumnStopsWithoutChangingTheFont)
{
    ASSERT_EQ(LoadScript("new FastFont\n{\n name \"row\"\n ratio 1\n multi_column (0.3)\n text \"a|b\"\n}\n"
                         "new FastFont\n{\n name \"many\"\n ratio 1\n multi_column (0.01,0.01,0.01,0.01,0.01,"
                         "0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01)\n"
                         " text \"||||||||||||||||||||\"\n}\n"),
              0);
    auto* pkRow = Find<FastFont>("row");
    ASSERT_NE(pkRow, nullptr);
    EXPECT_NEAR(CharacterX(*pkRow, 2), 0.3f, 1e-6f);
    // The separator is empty on the screen, and the font keeps its own '|'.
    EXPECT_EQ(pkRow->GetGeometry()->m_pVertex[4].y, pkRow->GetGeometry()->m_pVertex[5].y);
    EXPECT_EQ(GetFont(0)->m_kGlyphs['|'].m_iRight, 73);
    EXPECT_NEAR(MeasureText(1.0f, "a|b", 0), 53 * FastFont::WIDTH_SCALE, 1e-6f);
    // Twenty stops given, sixteen kept; the separators past them advance nothing.
    auto* pkMany = Find<FastFont>("many");
    ASSERT_NE(pkMany, nullptr);
    EXPECT_NEAR(pkMany->GetTextWidth(), 0.16f, 1e-5f);
}

TEST_F(FastFontTest, PagesFontFallbackAndCentring)
{
    FastFont kPage0;
    kPage0.SetText("ab");
    EXPECT_EQ(kPage0.GetPage1Polygon(), nullptr);
    FastFont kBoth;
    kBoth.SetText("a\xE9");
    ASSERT_NE(kBoth.GetPage1Polygon(), nullptr);
    // The page-0 polygon gives the second character no height; page 1 draws it.
    EXPECT_EQ(kBoth.GetGeometry()->m_pVertex[4].y, kBoth.GetGeometry()->m_pVertex[5].y);
    EXPECT_GT(kBoth.GetPage1Polygon()->m_pVertex[4].y, kBoth.GetPage1Polygon()->m_pVertex[5].y);
    kBoth.Show();
    EXPECT_EQ(DrawList().size(), 2u);
    kBoth.Hide();
    EXPECT_TRUE(DrawList().empty());

    // A font index outside the table uses font 0.
    ASSERT_EQ(LoadScript("new FastFont\n{\n name \"t\"\n ratio 1\n font 7\n auto_center 1\n x 0.5\n y 0.3\n"
                         " text \"ab\"\n}\n"),
              0);
    auto* pkText = Find<FastFont>("t");
    ASSERT_NE(pkText->GetGeometry(), nullptr);
    // Centred on x, snapped to whole pixels.
    EXPECT_NEAR(pkText->GetX(), 0.5f - 127.0f / 1600, 1e-6f);
    const float fSnapped = static_cast<float>(static_cast<int>(800 * pkText->GetX())) / 800;
    EXPECT_FLOAT_EQ(pkText->GetGeometry()->m_pVertex[1].x, fSnapped);
    EXPECT_FLOAT_EQ(pkText->GetGeometry()->m_pVertex[1].y, 180.0f / 600);
}

// A text centred in code keeps its centre through loading, whether it was placed before
// or after the centre was given (the replay caption and the countdown are placed first).
TEST_F(FastFontTest, ACentreGivenInCodeSurvivesLoadingAndNewTexts)
{
    for (bool bPlacedFirst : {false, true}) {
        FastFont kText("ab", 1.0f, NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), 0);
        if (bPlacedFirst) {
            kText.SetCentering(true, 0.6f);
            kText.SetPosition(0.6f, 0.2f, 0.0002f);
        } else {
            kText.SetPosition(0.6f, 0.2f, 0.0002f);
            kText.SetCentering(true, 0.6f);
        }
        kText.RunLoadedHook();
        EXPECT_NEAR(kText.GetX(), 0.6f - 127.0f / 1600, 1e-6f) << bPlacedFirst;
        kText.SetText("a");
        EXPECT_NEAR(kText.GetX(), 0.6f - 48.0f / 1600, 1e-6f) << bPlacedFirst;
    }
}

TEST_F(FastFontTest, ColoursFollowTheStateAndAlphaSparesUnusedColours)
{
    guitest::CountingSound kSound;
    FastFont kText("ab", 1.0f, NiRgba(1, 1, 1, 1), NiRgba(0, 1, 0, 1), NiRgba(0, 0, 0, 0), 0);
    kText.Show();
    EXPECT_EQ(kText.GetColourState(), FastFont::COLOUR_INITIAL);
    // No over colour: the pointer changes nothing and sets no hover flag.
    kText.SetOver(true);
    kText.OnMouseEnter();
    kText.UpdateFrame();
    EXPECT_EQ(kText.GetColourState(), FastFont::COLOUR_INITIAL);
    EXPECT_FALSE(GetScreenManager()->IsHover());
    kText.SetSelected(true);
    kText.UpdateFrame();
    EXPECT_EQ(kText.GetColourState(), FastFont::COLOUR_SELECT);
    EXPECT_EQ(kText.GetMaterial()->GetEmittance(), NiRgb(0, 1, 0));
    kText.SetActivated(false);
    kText.UpdateFrame();
    EXPECT_EQ(kText.GetColourState(), FastFont::COLOUR_DISABLED);
    EXPECT_FLOAT_EQ(kText.GetMaterial()->GetAlpha(), 0.7f);
    kText.SetAlpha(0.0f);
    EXPECT_FLOAT_EQ(kText.GetInitialColour().a, 0.0001f);
    EXPECT_FLOAT_EQ(kText.GetSelectColour().a, 0.0001f);
    EXPECT_EQ(kText.GetOverColour().a, 0.0f);
    EXPECT_FLOAT_EQ(kText.GetDisabledColour().a, 0.0001f);
    kText.Hide();
}

TEST_F(FastFontTest, ButtonsSwapImagesUnderThePointerAndOnlyReactiveOnesSound)
{
    guitest::CountingSound kSound;
    ASSERT_EQ(LoadScript("new Container\n{\n name \"screen\"\n"
                         " new Button\n {\n  name \"go\"\n  x 0.1\n  y 0.1\n  size_x 0.2\n  size_y 0.1\n"
                         "  initial_image \"data/menus/go.nif\"\n  over_image \"data/menus/go_over.nif\"\n }\n"
                         " new Button\n {\n  name \"still\"\n  x 0.5\n  y 0.1\n  size_x 0.2\n  size_y 0.1\n"
                         "  initial_image \"data/menus/still.nif\"\n }\n}\n"),
              0);
    auto* pkScreen = Find<Container>("screen");
    auto* pkGo = Find<Button>("go");
    auto* pkStill = Find<Button>("still");
    ASSERT_TRUE(pkScreen && pkGo && pkStill);
    NiImage* pkInitial = CTextureCache::Get().GetTexture("data/menus/go.nif");
    NiImage* pkOver = CTextureCache::Get().GetTexture("data/menus/go_over.nif");
    GetScreenManager()->SetRoot(pkScreen);
    EXPECT_EQ(pkGo->GetTextureProperty()->GetImage(), pkInitial);
    EXPECT_TRUE(pkGo->IsReactive());
    EXPECT_FALSE(pkStill->IsReactive());

    GetScreenManager()->OnMouse(160, 90, 0, 0);  // (0.2, 0.15): over "go"
    GetScreenManager()->UpdateRoot();
    EXPECT_EQ(pkGo->GetTextureProperty()->GetImage(), pkOver);
    EXPECT_TRUE(GetScreenManager()->IsHover());
    pkScreen->MouseDownAt(160, 90, 0);
    GetScreenManager()->OnMouse(480, 90, 0, 0);  // over "still": no sound
    pkScreen->MouseDownAt(480, 90, 0);
    GetScreenManager()->UpdateRoot();
    EXPECT_EQ(pkGo->GetTextureProperty()->GetImage(), pkInitial);
    EXPECT_FALSE(GetScreenManager()->IsHover());
    EXPECT_EQ(kSound.m_kLog, (std::vector<std::string>{"hover", "click"}));
    GetScreenManager()->SetRoot(nullptr);
}

}  // namespace
