// Bitmap text controls on an 800 x 600 back buffer: BMPFont's sizes at the 640 x 480
// reference, auto-size and scales through ChangeText, per-glyph quads, state textures
// under the pointer, the z-buffer switch; BMPBlitFont's glyph copies and pen.
#include "game/gui/BMPFont.h"

#include "game/gui/BitmapFontCache.h"
#include "game/gui/CGuiSharedProperties.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/gui/tests/WidgetTestSupport.h"

namespace {

using widgettest::GlyphSpec;

class BitmapTextTest : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        BitmapFontCache::Get().Release();
        // A: 20 x 16 pixels, B: 10 x 16 lower by 4, no glyph for the space.
        m_kFont = m_kFolder.Write("f.img", widgettest::MakeGlyphFont({{'A', 2, 0, 20, 16, 9}, {'B', 0, 4, 10, 16, 7}}));
        m_kPalette = m_kFolder.Write("f.act", widgettest::MakePalette());
    }
    void TearDown() override
    {
        GetScreenManager()->SetRoot(nullptr);
        GuiFixture::TearDown();
    }
    std::unique_ptr<BMPFont> Make(const char* pcText, float fWidth, float fHeight, bool bUnipoly,
                                  const char* pcOverFont = nullptr, const char* pcOverPalette = nullptr)
    {
        auto spText = std::make_unique<BMPFont>(0.1f, 0.5f, 0.3f, fWidth, fHeight, pcText, m_kFont.c_str(),
                                                m_kPalette.c_str(), pcOverFont, pcOverPalette, nullptr, nullptr,
                                                bUnipoly, 0);
        spText->OnLoaded();
        return spText;
    }
    static NiImage* ShownImage(const BMPFont& kText) { return kText.GetTextureProperty()->GetImage(); }

    std::string m_kFont;
    std::string m_kPalette;
};

TEST_F(BitmapTextTest, UnipolySizesItselfOrKeepsItsScalesThroughChangeText)
{
    // "AB" is 30 x 16 font pixels on a 32 x 16 image: 37 x 20 screen pixels.
    auto spAuto = Make("AB", 0, 0, true);
    EXPECT_TRUE(spAuto->IsAutoSize());
    EXPECT_FLOAT_EQ(spAuto->GetWidth(), 37.0f / 800.0f);
    EXPECT_FLOAT_EQ(spAuto->GetHeight(), 20.0f / 600.0f);
    const NiScreenPolygon* pkQuad = spAuto->GetGeometry();
    EXPECT_FLOAT_EQ(pkQuad->m_pTexture[1].x, 30.0f / 32.0f);
    EXPECT_FLOAT_EQ(pkQuad->m_pVertex[2].x, 0.1f + 37.0f / 800.0f);
    spAuto->ChangeText("A");
    EXPECT_FLOAT_EQ(spAuto->GetWidth(), 25.0f / 800.0f);
    EXPECT_FLOAT_EQ(pkQuad->m_pTexture[1].x, 20.0f / 32.0f);

    auto spSized = Make("AB", 0.2f, 0.05f, true);
    EXPECT_FALSE(spSized->IsAutoSize());
    EXPECT_FLOAT_EQ(spSized->GetWidth(), 0.2f);
    EXPECT_FLOAT_EQ(spSized->GetScaleX(), 0.2f / (37.0f / 800.0f));
    EXPECT_FLOAT_EQ(spSized->GetScaleY(), 1.5f);
    spSized->ChangeText("A");
    EXPECT_FLOAT_EQ(spSized->GetWidth(), 0.2f * 25.0f / 37.0f);
    EXPECT_FLOAT_EQ(spSized->GetHeight(), 0.05f);
    EXPECT_FLOAT_EQ(spSized->GetGeometry()->m_pVertex[1].x, 0.1f + 0.2f * 25.0f / 37.0f);

    // A text of no glyph renders 0 pixels wide: the script size stays and the scales stay
    // defined (no division by 0).
    auto spEmpty = Make("??", 0.2f, 0.05f, true);
    EXPECT_FLOAT_EQ(spEmpty->GetScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(spEmpty->GetScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(spEmpty->GetWidth(), 0.2f);
    EXPECT_FLOAT_EQ(spEmpty->GetGeometry()->m_pTexture[1].x, 0.0f);
}

TEST_F(BitmapTextTest, PerGlyphQuadsAtTheReferenceScale)
{
    // On 800 x 600 a glyph 20 font pixels wide is 25 screen pixels: 0.03125 units.
    auto spText = Make("A B", 0, 0, false);
    EXPECT_FLOAT_EQ(spText->GetTextWidth(), 0.03125f + 12.0f / 800.0f);
    const auto& kQuads = spText->GetGlyphQuads();
    ASSERT_EQ(kQuads.size(), 2u);  // the space has no glyph and advances nothing
    const NiVec3* pkA = kQuads[0].first->m_pVertex;
    const NiVec3* pkB = kQuads[1].first->m_pVertex;
    EXPECT_FLOAT_EQ(pkA[0].x, 0.1f + 2.0f / 800.0f);
    EXPECT_FLOAT_EQ(pkA[0].y, 0.5f);
    EXPECT_FLOAT_EQ(pkA[2].x - pkA[0].x, 40.0f / 800.0f);  // the 32-pixel image
    EXPECT_FLOAT_EQ(pkA[0].y - pkA[1].y, 20.0f / 600.0f);
    EXPECT_FLOAT_EQ(pkB[0].x, 0.1f + 0.03125f);
    EXPECT_FLOAT_EQ(pkB[0].y, 0.5f - 5.0f / 600.0f);

    // A positive size stretches every glyph.
    auto spStretched = Make("AB", 2.0f, 3.0f, false);
    EXPECT_FLOAT_EQ(spStretched->GetTextWidth(), 2.0f * (0.03125f + 12.0f / 800.0f));
    const NiVec3* pkWide = spStretched->GetGlyphQuads()[0].first->m_pVertex;
    EXPECT_FLOAT_EQ(pkWide[2].x - pkWide[0].x, 2.0f * 40.0f / 800.0f);
    EXPECT_FLOAT_EQ(pkWide[0].y - pkWide[1].y, 3.0f * 20.0f / 600.0f);

    // ChangeText builds the quads again; showing lists them, hiding takes them out.
    spText->Show();
    spText->ChangeText("BB");
    ASSERT_EQ(spText->GetGlyphQuads().size(), 2u);
    EXPECT_EQ(DrawList().size(), 2u);
    spText->Hide();
    EXPECT_TRUE(DrawList().empty());
}

TEST_F(BitmapTextTest, OverFontWithoutPaletteKeepsTheInitialTexture)
{
    auto spHalf = Make("AB", 0, 0, true, m_kFont.c_str(), nullptr);
    auto spBoth = Make("AB", 0, 0, true, m_kFont.c_str(), m_kPalette.c_str());
    for (BMPFont* pkText : {spHalf.get(), spBoth.get()}) {
        pkText->Show();
        pkText->SetOver(true);
        pkText->OnMouseEnter();
    }
    EXPECT_FALSE(spHalf->GetImage(BaseGUI::IMAGE_OVER));
    EXPECT_EQ(ShownImage(*spHalf), spHalf->GetImage(BaseGUI::IMAGE_INITIAL));
    ASSERT_TRUE(spBoth->GetImage(BaseGUI::IMAGE_OVER));
    EXPECT_EQ(ShownImage(*spBoth), spBoth->GetImage(BaseGUI::IMAGE_OVER));
    spBoth->SetOver(false);
    spBoth->OnMouseLeave();
    EXPECT_EQ(ShownImage(*spBoth), spBoth->GetImage(BaseGUI::IMAGE_INITIAL));

    // A hidden text stays hidden under the pointer.
    spBoth->Hide();
    spBoth->OnMouseEnter();
    EXPECT_TRUE(DrawList().size() == 1u);
}

TEST_F(BitmapTextTest, DisablingTheZBufferAffectsOnlyLaterPolygons)
{
    auto spBuilt = Make("A", 0, 0, true);
    spBuilt->DisableZBuffer();
    NiProperty* pkDepth = CGuiSharedProperties::GetDepthTested();
    EXPECT_EQ(spBuilt->GetGeometry()->GetPropertyState()->GetProperty(NiProperty::ZBUFFER), pkDepth);
    BMPFont kLater(0.1f, 0.5f, 0.3f, 0, 0, "A", m_kFont.c_str(), m_kPalette.c_str(), nullptr, nullptr, nullptr,
                   nullptr, true, 1);
    kLater.DisableZBuffer();
    kLater.OnLoaded();
    EXPECT_NE(kLater.GetGeometry()->GetPropertyState()->GetProperty(NiProperty::ZBUFFER), pkDepth);
}

TEST_F(BitmapTextTest, BlitFontQueuesGlyphCopiesWithTheSpaceAdvance)
{
    ASSERT_EQ(LoadScript("new Container\n{\n name \"screen\"\n new BMPBlitFont\n {\n  x 0.25\n  y 0.5\n"
                         "  text \"A B?A\"\n  font \"" + m_kFont + "\"\n  pal \"" + m_kPalette + "\"\n }\n}\n"),
              0);
    GetScreenManager()->SetRoot(Find<Container>("screen"));
    GetScreenManager()->UpdateRoot();
    ASSERT_EQ(GetScreenManager()->GetQueuedBlitCount(), 3u);
    // Each frame starts its own queue.
    GetScreenManager()->UpdateRoot();
    ASSERT_EQ(GetScreenManager()->GetQueuedBlitCount(), 3u);
    m_spRender->ClearLog();
    GetScreenManager()->DrawQueuedBlits();
    std::vector<std::string> kBlits;
    for (const NiRecordedCall& k : m_spRender->GetCalls())
        if (k.m_kName == "BlitImage")
            kBlits.push_back(k.m_kArgs);
    // At (200, 300): A with its offset (2, 0); B after A's 20 pixels and the space's 10,
    // lower by 4; '?' has no glyph and moves nothing.
    const std::vector<std::string> kExpected = {"source=none at=(202,300) keyed=1", "source=none at=(230,304) keyed=1",
                                                "source=none at=(242,300) keyed=1"};
    EXPECT_EQ(kBlits, kExpected);
}

}  // namespace
