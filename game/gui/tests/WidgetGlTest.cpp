// Bitmap texts drawn through the GL back end and read back: BMPBlitFont's glyphs copied
// over the screen polygons with their black background keyed out, the space advancing 10
// pixels; BMPFont's composed text on its quad.
#include "game/gui/BMPFont.h"
#include "game/gui/BitmapFontCache.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/tests/GuiGlTestSupport.h"
#include "game/gui/tests/WidgetTestSupport.h"
#include "game/sampledata/SampleGuiBuilder.h"
#include "game/shell/GlobalScriptManager.h"

namespace {

constexpr uint32_t BACKGROUND = 0x0000C8;

class WidgetGlTest : public guitest::GuiGlFixture {
protected:
    void SetUp() override
    {
        GuiGlFixture::SetUp();
        BitmapFontCache::Get().Release();
    }
    void TearDown() override
    {
        GetScreenManager()->SetRoot(nullptr);
        GuiGlFixture::TearDown();
    }
    // One frame as the menus draw it: the update (which queues the glyph copies), the
    // draw list over a blue screen, then the copies.
    void DrawFrame()
    {
        m_kFix->SetClearColour(NiRgb(0, 0, 200.0f / 255.0f));
        m_kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        GetScreenManager()->UpdateRoot();
        GetScreenManager()->DrawBackground();
        m_spCamera->DrawScene();
        GetScreenManager()->DrawQueuedBlits();
        ReadPicture();
    }
};

TEST_F(WidgetGlTest, BlitFontCopiesGlyphsOverThePolygonsWithoutTheirBackground)
{
    // A: 6 x 8 pixels of index 200 on an 8 x 8 picture (two keyed columns), B: 5 x 8 of
    // index 100; no glyph for the space. A quad of a red image lies under the text.
    const std::string kFont =
        m_kFolder.Write("f.img", widgettest::MakeGlyphFont({{'A', 0, 0, 6, 8, 200}, {'B', 0, 0, 5, 8, 100}}));
    const std::string kPalette = m_kFolder.Write("f.act", widgettest::MakePalette());
    const std::string kRed = m_kFolder.Path("red.nif");
    ASSERT_TRUE(WriteSampleImageNif(kRed, SampleCanvas(16, 16, SampleColour{220, 0, 0, 255}), false));
    const std::string kScript = "new Container\n{\n name \"screen\"\n"
                                " new Button\n {\n  x 0.2\n  y 0.4\n  z 0.5\n  size_x 0.5\n  size_y 0.2\n"
                                "  initial_image \"" + kRed + "\"\n }\n"
                                " new BMPBlitFont\n {\n  x 0.25\n  y 0.5\n  text \"A B\"\n  font \"" + kFont +
                                "\"\n  pal \"" + kPalette + "\"\n }\n}\n";
    const std::string kPath = m_kFolder.Write("screen.txt", kScript);
    ASSERT_EQ(GetGlobalScriptManager()->LoadFile(kPath.c_str(), false), 0);
    GetGlobalScriptManager()->OnSceneLoaded();
    GetScreenManager()->SetRoot(dynamic_cast<Container*>(GetGlobalScriptManager()->FindByName("screen")));
    DrawFrame();
    // The pen starts at pixel (80, 120); row 123 across the text, on the red quad.
    std::string kRow;
    for (int x = 76; x < 106; ++x) {
        const uint32_t v = Pixel(x, 123);
        kRow += v == 0xDC0000 ? '.' : ((v >> 16) > 0xA0 ? 'A' : ((v >> 16) > 0x40 ? 'B' : '?'));
    }
    EXPECT_EQ(kRow, "....AAAAAA..........BBBBB.....");
    EXPECT_EQ(Pixel(82, 119), 0xDC0000u);  // above the glyphs
}

TEST_F(WidgetGlTest, ComposedTextShowsItsGlyphsOnItsQuad)
{
    // B is half as high as A: the lower half of its band is index 0.
    const std::string kFont =
        m_kFolder.Write("f.img", widgettest::MakeGlyphFont({{'A', 0, 0, 6, 8, 200}, {'B', 0, 0, 5, 4, 100}}));
    const std::string kPalette = m_kFolder.Write("f.act", widgettest::MakePalette());
    BMPFont kText(0.25f, 0.5f, 0.3f, 0, 0, "A B", kFont.c_str(), kPalette.c_str(), nullptr, nullptr, nullptr, nullptr,
                  true, 0);
    kText.OnLoaded();
    kText.Show();
    DrawFrame();
    // 11 x 8 font pixels are 5 x 4 pixels of this 320 x 240 picture: A's colour on the left,
    // B's at the upper right, and under B the blue screen (index 0 fails the alpha test).
    const int iLeft = int(kText.GetX() * kW);
    const int iTop = int((1.0f - kText.GetY() - kText.GetHeight()) * kH);
    ASSERT_EQ(int(kText.GetWidth() * kW + 0.5f), 5);
    ASSERT_EQ(int(kText.GetHeight() * kH + 0.5f), 4);
    EXPECT_GT(Pixel(iLeft, iTop) >> 16, 0xC0u);
    EXPECT_GT(Pixel(iLeft + 2, iTop + 3) >> 16, 0xC0u);
    EXPECT_EQ((Pixel(iLeft + 4, iTop) >> 16) & 0xF0, 0x60u);
    EXPECT_EQ(Pixel(iLeft + 4, iTop + 3), BACKGROUND);
    EXPECT_EQ(Pixel(iLeft + 5, iTop), BACKGROUND);
    kText.Hide();
}

}  // namespace
