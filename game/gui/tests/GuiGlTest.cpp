// A script screen drawn through the GL back end and read back: the tiled background, two
// buttons and a text on a glyph page rasterised by the data builder; the pointer swaps a
// button's image and a text's colour; a one-character text covers its whole glyph.
#include "engine/core/NiCoreRegistration.h"
#include "game/gui/Button.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/tests/GuiGlTestSupport.h"
#include "game/sampledata/SampleGuiBuilder.h"
#include "game/shell/GlobalScriptManager.h"

namespace {

constexpr unsigned char SOLID = 0x7F;

class GuiGlTest : public guitest::GuiGlFixture {
protected:
    void SetUp() override
    {
        GuiGlFixture::SetUp();
        GetScreenManager()->EnableMouse();
        ClearFonts();
    }
    void TearDown() override
    {
        GuiGlFixture::TearDown();
        ClearFonts();
    }
    // One GUI frame as the menus draw it: the opaque background, then the draw list.
    void DrawFrame()
    {
        m_kFix->SetClearColour(NiRgb(0, 0, 0));
        m_kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        GetScreenManager()->UpdateRoot();
        GetScreenManager()->DrawBackground();
        m_spCamera->DrawScene();
        ReadPicture();
    }
    // 0xRRGGBB at a point in screen units (y up), from the last frame's picture.
    uint32_t PixelAt(float fX, float fY)
    {
        return Pixel(static_cast<int>(fX * kW), static_cast<int>((1.0f - fY) * kH));
    }
    // Pixels of exactly this colour inside the rectangle of a control.
    int CountColour(const BaseGUI& kControl, uint32_t uiColour)
    {
        int iCount = 0;
        for (int y = int((1.0f - kControl.GetY() - kControl.GetHeight()) * kH); y < int((1.0f - kControl.GetY()) * kH); ++y)
            for (int x = int(kControl.GetX() * kW); x < int((kControl.GetX() + kControl.GetWidth()) * kW); ++x)
                iCount += Pixel(x, y) == uiColour;
        return iCount;
    }
    std::string WriteImage(const char* pcName, SampleColour kColour, uint32_t uiSide = 32)
    {
        const std::string kPath = m_kFolder.Path(pcName);
        EXPECT_TRUE(WriteSampleImageNif(kPath, SampleCanvas(uiSide, uiSide, kColour), false));
        return kPath;
    }
};

TEST_F(GuiGlTest, AScriptScreenIsDrawnAndFollowsThePointer)
{
    // The glyph page: "HI" from the builder's font, and a solid block for the one-character
    // text.
    SampleCanvas kPage(1, 1);
    std::vector<SampleGlyphBox> kBoxes;
    std::string kError;
    ASSERT_TRUE(BuildSampleGlyphPage(SampleGuiFontPath(), 40, "AHI", kPage, kBoxes, kError)) << kError;
    kPage.FillRect(10, 150, 41, 191, SampleColour{255, 255, 255, 255});
    const std::string kPagePath = m_kFolder.Path("page.nif");
    ASSERT_TRUE(WriteSampleImageNif(kPagePath, kPage, true));
    FontGlyphTable kTable{};
    for (const SampleGlyphBox& k : kBoxes)
        kTable[size_t(k.m_iCode)] = {k.m_iLeft, k.m_iTop, k.m_iRight, k.m_iBottom, 0};
    kTable[SOLID] = {10, 150, 40, 190, 0};
    AddFont(kPagePath.c_str(), kPagePath.c_str(), kTable);

    const std::string kScript =
        "new Container\n{\n name \"screen\"\n background \"" + WriteImage("bg.nif", {0, 0, 200, 255}, 48) +
        "\"\n"
        " new Button\n {\n  name \"left\"\n  x 0.1\n  y 0.6\n  z 0.4\n  size_x 0.3\n  size_y 0.2\n"
        "  initial_image \"" + WriteImage("red.nif", {220, 0, 0, 255}) +
        "\"\n  over_image \"" + WriteImage("green.nif", {0, 220, 0, 255}) +
        "\"\n }\n"
        " new Button\n {\n  name \"right\"\n  x 0.6\n  y 0.6\n  z 0.4\n  size_x 0.3\n  size_y 0.2\n"
        "  initial_image \"" + m_kFolder.Path("red.nif") + "\"\n }\n"
        " new FastFont\n {\n  name \"text\"\n  x 0.1\n  y 0.2\n  z 0.3\n  ratio 1.5\n  text \"HI\"\n"
        "  initial_color <1,1,1,1>\n  over_color <1,1,0,1>\n }\n"
        " new FastFont\n {\n  name \"one\"\n  x 0.6\n  y 0.2\n  z 0.3\n  ratio 1.5\n  text \"\x7F\"\n }\n}\n";
    const std::string kPath = m_kFolder.Write("screen.txt", kScript);
    ASSERT_EQ(GetGlobalScriptManager()->LoadFile(kPath.c_str(), false), 0);
    GetGlobalScriptManager()->OnSceneLoaded();
    auto* pkScreen = dynamic_cast<Container*>(GetGlobalScriptManager()->FindByName("screen"));
    auto* pkLeft = dynamic_cast<Button*>(GetGlobalScriptManager()->FindByName("left"));
    auto* pkText = dynamic_cast<FastFont*>(GetGlobalScriptManager()->FindByName("text"));
    auto* pkOne = dynamic_cast<FastFont*>(GetGlobalScriptManager()->FindByName("one"));
    ASSERT_TRUE(pkScreen && pkLeft && pkText && pkOne);
    ASSERT_EQ(pkScreen->GetBackground()->GetTiles().size(), 4u);  // 48 x 48: tiles of 32 and 16

    GetScreenManager()->OnMouse(1, 1, 0, 0);
    GetScreenManager()->SetRoot(pkScreen);
    DrawFrame();
    EXPECT_EQ(PixelAt(0.5f, 0.5f), 0x0000C8u);  // background
    EXPECT_EQ(PixelAt(0.25f, 0.7f), 0xDC0000u);  // left button, initial image
    EXPECT_EQ(PixelAt(0.75f, 0.7f), 0xDC0000u);
    const int iWhite = CountColour(*pkText, 0xFFFFFF);
    EXPECT_GT(iWhite, 40);
    EXPECT_GT(CountColour(*pkText, 0x0000C8), 40);  // between the strokes

    // The one-character text: its whole glyph, both triangles of its quad.
    const int iOneArea = int(pkOne->GetWidth() * kW) * int(pkOne->GetHeight() * kH);
    EXPECT_GE(CountColour(*pkOne, 0xFFFFFF), iOneArea * 9 / 10);

    // The pointer over the left button: its over image; over the text: its over colour.
    GetScreenManager()->OnMouse(int(0.25f * kW), int(0.7f * kH), 0, 0);
    DrawFrame();
    EXPECT_EQ(PixelAt(0.25f, 0.7f), 0x00DC00u);
    EXPECT_EQ(PixelAt(0.75f, 0.7f), 0xDC0000u);
    GetScreenManager()->OnMouse(int((pkText->GetX() + pkText->GetWidth() / 2) * kW),
                                int((pkText->GetY() + pkText->GetHeight() / 2) * kH), 0, 0);
    DrawFrame();
    EXPECT_EQ(PixelAt(0.25f, 0.7f), 0xDC0000u);
    EXPECT_EQ(CountColour(*pkText, 0xFFFFFF), 0);
    EXPECT_EQ(CountColour(*pkText, 0xFFFF00), iWhite);
    GetScreenManager()->SetRoot(nullptr);
}

}  // namespace
