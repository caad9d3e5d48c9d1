// Bitmap fonts: glyph images, blanks, composed texts, palettes, glyphs larger than 256
// cut at 256, and glyph files cut short or pointing past their end, whose unreadable
// glyphs are skipped without reading out of bounds.
#include "game/gui/BitmapFontCache.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/gui/tests/WidgetTestSupport.h"
#include "platform/win32/Win32Debug.h"


namespace {

using guitest::GuiFixture;
using widgettest::MakeGlyphFont;

class BitmapFontTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        BitmapFontCache::Get().Release();
        std::string kPalette(768, '\0');
        for (int i = 1; i < 256; ++i)
            kPalette[size_t(3 * i)] = static_cast<char>(i);
        m_kPalette = m_kFolder.Write("pal.act", kPalette);
    }
    BitmapFontCache& Cache() { return BitmapFontCache::Get(); }
    std::string m_kPalette;
};

TEST_F(BitmapFontTest, GlyphsBecomePowerOfTwoImagesAndBlanksTakeTheSizeOfC)
{
    const std::string kFont = m_kFolder.Write(
        "f.img", MakeGlyphFont({{'A', 1, 2, 5, 12, 7}, {'c', 0, 4, 9, 3, 9}, {' ', 0, 0, 1, 1, 5}, {'W', 0, 0, 200, 2, 3}}));
    BitmapFontRecord* pkRecord = Cache().LoadGlyphs(kFont, m_kPalette, "Ac W?");
    ASSERT_NE(pkRecord, nullptr);
    struct Case {
        unsigned char c;
        uint32_t w, h;
    };
    for (const Case& k : {Case{'A', 8, 16}, Case{'c', 16, 8}, Case{' ', 16, 8}, Case{'W', 256, 8}}) {
        ASSERT_NE(pkRecord->m_aspTextures[k.c], nullptr) << k.c;
        NiRawImageData* pkRaw = pkRecord->m_aspTextures[k.c]->GetRawData();
        EXPECT_EQ(pkRaw->GetWidth(), k.w) << k.c;
        EXPECT_EQ(pkRaw->GetHeight(), k.h) << k.c;
        EXPECT_EQ(pkRaw->GetFormat(), NiRawImageData::FORMAT_PALETTIZED);
    }
    // The space: c's size and offsets, all index 0; its own byte (5) not read.
    const GlyphMetrics& kSpace = pkRecord->m_akMetrics[' '];
    EXPECT_EQ(kSpace.m_usWidth, 9);
    EXPECT_EQ(kSpace.m_sYOffset, 4);
    EXPECT_EQ(std::count(kSpace.m_kPixels.begin(), kSpace.m_kPixels.end(), 0), 27);
    EXPECT_EQ(pkRecord->m_aspTextures['?'], nullptr);
    // Glyph pixels in the corner, index 0 around them; the palette as (R, G, B, 0).
    NiRawImageData* pkA = pkRecord->m_aspTextures['A']->GetRawData();
    EXPECT_EQ(pkA->GetPixels()[11 * pkA->GetRowStride() + 4], 7);
    EXPECT_EQ(pkA->GetPixels()[12 * pkA->GetRowStride() + 4], 0);
    EXPECT_EQ(pkA->GetPixels()[5], 0);
    EXPECT_EQ(pkA->GetPalette()[4 * 7], 7);
    EXPECT_EQ(pkA->GetPalette()[4 * 7 + 3], 0);
}

TEST_F(BitmapFontTest, TextsAreComposedSideBySideOnTheirYOffsets)
{
    const std::string kFont =
        m_kFolder.Write("f.img", MakeGlyphFont({{'A', 0, -2, 3, 4, 1}, {'B', 0, 1, 2, 2, 2}, {'c', 0, 0, 200, 1, 3}}));
    RenderedText* pkText = Cache().RenderText(kFont, m_kPalette, "A?B");
    ASSERT_NE(pkText, nullptr);
    EXPECT_EQ(pkText->m_usWidth, 5);
    EXPECT_EQ(pkText->m_usHeight, 4);
    NiRawImageData* pkRaw = pkText->m_spTexture->GetRawData();
    ASSERT_EQ(pkRaw->GetWidth(), 8u);
    auto At = [&](int r, int c) { return pkRaw->GetPixels()[size_t(r) * pkRaw->GetRowStride() + size_t(c)]; };
    // 'A' from row 0 (the smallest offset), 'B' three rows lower, right of it.
    EXPECT_EQ(At(0, 0), 1);
    EXPECT_EQ(At(3, 2), 1);
    EXPECT_EQ(At(3, 3), 2);
    EXPECT_EQ(At(2, 3), 0);
    EXPECT_EQ(At(4, 4), 2);
    EXPECT_EQ(At(0, 5), 0);
    NiRef<NiImage> spKept = pkText->m_spTexture;
    // Wider than 256: cut at column 256, the full width reported; nothing known: 8 x 8.
    pkText = Cache().RenderText(kFont, m_kPalette, "cc");
    ASSERT_NE(pkText, nullptr);
    EXPECT_EQ(pkText->m_usWidth, 400);
    EXPECT_EQ(pkText->m_spTexture->GetRawData()->GetWidth(), 256u);
    EXPECT_NE(pkText->m_spTexture, spKept);
    pkText = Cache().RenderText(kFont, m_kPalette, "??");
    ASSERT_NE(pkText, nullptr);
    EXPECT_EQ(pkText->m_usWidth, 0);
    EXPECT_EQ(pkText->m_spTexture->GetRawData()->GetWidth(), 8u);
}

TEST_F(BitmapFontTest, PalettesAreReadOnceAndAMissingOneIsTriedAgain)
{
    const std::string kFont = m_kFolder.Write("f.img", MakeGlyphFont({{'A', 0, 0, 2, 2, 1}}));
    const std::string kLater = m_kFolder.Path("later.act");
    EXPECT_EQ(Cache().LoadGlyphs(kFont, kLater, "A"), nullptr);
    EXPECT_EQ(Cache().RenderText(kFont, kLater, "A"), nullptr);
    m_kFolder.Write("later.act", std::string(768, '\x10'));
    EXPECT_NE(Cache().LoadGlyphs(kFont, kLater, "A"), nullptr);
    EXPECT_NE(Cache().LoadGlyphs(kFont, m_kPalette, "A"), nullptr);
    EXPECT_NE(Cache().RenderText(kFont, m_kPalette, "A"), nullptr);
    EXPECT_EQ(Cache().GetFontCount(), 2);
    EXPECT_EQ(Cache().GetPaletteCount(), 2);
    // A palette shorter than 768 bytes is no palette.
    const std::string kShort = m_kFolder.Write("short.act", std::string(700, '\x01'));
    EXPECT_EQ(Cache().RenderText(kFont, kShort, "A"), nullptr);
}

TEST_F(BitmapFontTest, DamagedGlyphsAreSkippedWithinTheirBytesAndTheOthersMade)
{
    std::string kLog;
    KartSetDebugOutputSink([&](const char* pcText) { kLog += pcText; });
    // The sink writes into this frame: it goes however the test ends.
    struct SinkReset {
        ~SinkReset() { KartSetDebugOutputSink({}); }
    } kSinkReset;
    const std::string kWhole = MakeGlyphFont({{'c', 0, 0, 3, 3, 4}, {'A', 1, 1, 4, 3, 2}, {' ', 0, 0, 0, 0, 0}});
    // Cut at every byte: what lies past the end is never read, what does not fit is not
    // made, and a glyph that cannot be read takes nothing from the glyphs after it.
    const size_t uiEndOfC = 1024 + (8 + 9);
    const size_t uiEndOfA = uiEndOfC + (8 + 12);
    for (size_t n = 0; n < kWhole.size(); ++n) {
        Cache().Release();
        const std::string kFont = m_kFolder.Write("cut.img", kWhole.substr(0, n));
        BitmapFontRecord* pkRecord = Cache().LoadGlyphs(kFont, m_kPalette, "A c");
        ASSERT_NE(pkRecord, nullptr) << n;
        EXPECT_EQ(pkRecord->m_aspTextures['A'] != nullptr, n >= uiEndOfA) << n;
        EXPECT_EQ(pkRecord->m_aspTextures['c'] != nullptr, n >= uiEndOfC) << n;
        EXPECT_EQ(pkRecord->m_aspTextures[' '], nullptr) << n;
        Cache().Release();
        RenderedText* pkText = Cache().RenderText(kFont, m_kPalette, "cA ");
        ASSERT_NE(pkText, nullptr) << n;
        EXPECT_EQ(pkText->m_usWidth, (n >= uiEndOfC ? 3 : 0) + (n >= uiEndOfA ? 4 : 0)) << n;
    }
    EXPECT_NE(kLog.find("cut.img"), std::string::npos);
    // A file that cannot be opened gives no text.
    EXPECT_EQ(Cache().RenderText(m_kFolder.Path("none.img"), m_kPalette, "c"), nullptr);

    // Offsets and sizes past the file; glyphs larger than 256 are cut at 256; entry 99 = 0
    // makes a 0 x 0 blank.
    struct Case {
        const char* m_pcWhat;
        std::string m_kBytes;
        bool m_bGlyph;
        uint16_t m_usWidth, m_usHeight;  // of the glyph
        uint32_t m_uiImageW, m_uiImageH;
    };
    std::string kPastEnd = MakeGlyphFont({{'A', 0, 0, 2, 2, 1}});
    kPastEnd[4 * 'A'] = '\xF0';
    kPastEnd[4 * 'A' + 3] = '\x7F';
    std::string kHeaderCut = MakeGlyphFont({{'A', 0, 0, 2, 2, 1}});
    kHeaderCut[4 * 'A'] = static_cast<char>(kHeaderCut.size() - 4);
    kHeaderCut[4 * 'A' + 1] = static_cast<char>((kHeaderCut.size() - 4) >> 8);
    // A blank takes the size of a glyph 99 of 65535 x 65535 whose pixels are not there.
    std::string kHugeC = MakeGlyphFont({{'c', 0, 0, 1, 1, 1}, {'A', 0, 0, 1, 1, 1}});
    for (size_t i = 1024 + 4; i < 1024 + 8; ++i)
        kHugeC[i] = '\xFF';
    const Case kCases[] = {
        {"offset past the end", kPastEnd, false, 0, 0, 0, 0},
        {"header across the end", kHeaderCut, false, 0, 0, 0, 0},
        {"pixels past the end", MakeGlyphFont({{'A', 0, 0, 2, 2, 1}}).substr(0, 1024 + 8 + 3), false, 0, 0, 0, 0},
        {"wider than 256", MakeGlyphFont({{'A', 0, 0, 257, 1, 1}}), true, 257, 1, 256, 8},
        {"taller than 256", MakeGlyphFont({{'A', 0, 0, 1, 300, 1}}), true, 1, 300, 8, 256},
        {"blank without glyph 99", MakeGlyphFont({{'A', 0, 0, 1, 1, 1}}), true, 0, 0, 8, 8},
        {"blank taking a glyph 99 of no width", MakeGlyphFont({{'c', 0, 0, 0, 5, 1}, {'A', 0, 0, 1, 1, 1}}), true, 0,
         5, 8, 8},
        {"blank taking a huge glyph 99", kHugeC, true, 65535, 65535, 256, 256},
    };
    for (const Case& k : kCases) {
        Cache().Release();
        const std::string kFont = m_kFolder.Write("bad.img", k.m_kBytes);
        BitmapFontRecord* pkRecord = Cache().LoadGlyphs(kFont, m_kPalette, "A");
        ASSERT_NE(pkRecord, nullptr) << k.m_pcWhat;
        ASSERT_EQ(pkRecord->m_aspTextures['A'] != nullptr, k.m_bGlyph) << k.m_pcWhat;
        EXPECT_NE(Cache().RenderText(kFont, m_kPalette, "AcA"), nullptr) << k.m_pcWhat;
        if (!k.m_bGlyph)
            continue;
        const GlyphMetrics& kA = pkRecord->m_akMetrics['A'];
        EXPECT_EQ(kA.m_usWidth, k.m_usWidth) << k.m_pcWhat;
        EXPECT_EQ(kA.m_usHeight, k.m_usHeight) << k.m_pcWhat;
        EXPECT_EQ(pkRecord->m_aspTextures['A']->GetRawData()->GetWidth(), k.m_uiImageW) << k.m_pcWhat;
        EXPECT_EQ(pkRecord->m_aspTextures['A']->GetRawData()->GetHeight(), k.m_uiImageH) << k.m_pcWhat;
    }
}

TEST_F(BitmapFontTest, AGlyphLargerThan256IsCutAtItsCornerWithItsFullSizeReported)
{
    // 'A' is 300 x 260: column x of row r holds index 1 + (r + x) % 7.
    std::string kFont = MakeGlyphFont({{'A', 0, 0, 300, 260, 0}, {'B', 0, 0, 2, 2, 9}});
    for (uint32_t r = 0; r < 260; ++r)
        for (uint32_t x = 0; x < 300; ++x)
            kFont[1024 + 8 + r * 300 + x] = static_cast<char>(1 + (r + x) % 7);
    const std::string kPath = m_kFolder.Write("big.img", kFont);
    BitmapFontRecord* pkRecord = Cache().LoadGlyphs(kPath, m_kPalette, "AB");
    ASSERT_NE(pkRecord, nullptr);
    ASSERT_NE(pkRecord->m_aspTextures['A'], nullptr);
    ASSERT_NE(pkRecord->m_aspTextures['B'], nullptr);
    NiRawImageData* pkGlyph = pkRecord->m_aspTextures['A']->GetRawData();
    auto At = [](NiRawImageData* pkRaw, uint32_t r, uint32_t x) {
        return pkRaw->GetPixels()[size_t(r) * pkRaw->GetRowStride() + x];
    };
    for (uint32_t r : {0u, 1u, 200u, 255u})
        for (uint32_t x : {0u, 3u, 130u, 255u})
            EXPECT_EQ(At(pkGlyph, r, x), 1 + (r + x) % 7) << r << " " << x;
    // The text: cut at 256 both ways, the full size reported; 'B' lies past the cut.
    RenderedText* pkText = Cache().RenderText(kPath, m_kPalette, "AB");
    ASSERT_NE(pkText, nullptr);
    EXPECT_EQ(pkText->m_usWidth, 302);
    EXPECT_EQ(pkText->m_usHeight, 260);
    NiRawImageData* pkRaw = pkText->m_spTexture->GetRawData();
    ASSERT_EQ(pkRaw->GetWidth(), 256u);
    ASSERT_EQ(pkRaw->GetHeight(), 256u);
    EXPECT_EQ(At(pkRaw, 255, 255), 1 + (255 + 255) % 7);
    EXPECT_EQ(At(pkRaw, 17, 40), 1 + (17 + 40) % 7);
}

}  // namespace
