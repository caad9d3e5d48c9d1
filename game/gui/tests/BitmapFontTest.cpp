// Bitmap fonts: glyph images, blanks, composed texts, palettes, and glyph files cut short
// or pointing past their end, refused without reading out of bounds.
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

TEST_F(BitmapFontTest, DamagedGlyphFilesAreRefusedWithinTheirBytes)
{
    std::string kLog;
    KartSetDebugOutputSink([&](const char* pcText) { kLog += pcText; });
    const std::string kWhole = MakeGlyphFont({{'c', 0, 0, 3, 3, 4}, {'A', 1, 1, 4, 3, 2}, {' ', 0, 0, 0, 0, 0}});
    // Cut at every byte: what lies past the end is never read, and what does not fit is
    // not made.
    const size_t uiEndOfA = 1024 + (8 + 9) + (8 + 12);
    for (size_t n = 0; n < kWhole.size(); ++n) {
        Cache().Release();
        const std::string kFont = m_kFolder.Write("cut.img", kWhole.substr(0, n));
        BitmapFontRecord* pkRecord = Cache().LoadGlyphs(kFont, m_kPalette, "A c");
        ASSERT_NE(pkRecord, nullptr) << n;
        EXPECT_EQ(pkRecord->m_aspTextures['A'] != nullptr, n >= uiEndOfA) << n;
        EXPECT_EQ(pkRecord->m_aspTextures[' '], nullptr) << n;
        RenderedText* pkText = Cache().RenderText(kFont, m_kPalette, "cA ");
        EXPECT_EQ(pkText, nullptr) << n;
    }
    EXPECT_NE(kLog.find("cut.img"), std::string::npos);

    // Offsets and sizes past the file, sizes beyond 256; entry 99 = 0 makes a 0 x 0 blank.
    struct Case {
        const char* m_pcWhat;
        std::string m_kBytes;
        bool m_bGlyph;
    };
    std::string kPastEnd = MakeGlyphFont({{'A', 0, 0, 2, 2, 1}});
    kPastEnd[4 * 'A'] = '\xF0';
    kPastEnd[4 * 'A' + 3] = '\x7F';
    std::string kHeaderCut = MakeGlyphFont({{'A', 0, 0, 2, 2, 1}});
    kHeaderCut[4 * 'A'] = static_cast<char>(kHeaderCut.size() - 4);
    kHeaderCut[4 * 'A' + 1] = static_cast<char>((kHeaderCut.size() - 4) >> 8);
    const Case kCases[] = {
        {"offset past the end", kPastEnd, false},
        {"header across the end", kHeaderCut, false},
        {"pixels past the end", MakeGlyphFont({{'A', 0, 0, 2, 2, 1}}).substr(0, 1024 + 8 + 3), false},
        {"wider than 256", MakeGlyphFont({{'A', 0, 0, 257, 1, 1}}), false},
        {"taller than 256", MakeGlyphFont({{'A', 0, 0, 1, 300, 1}}), false},
        {"blank without glyph 99", MakeGlyphFont({{'A', 0, 0, 1, 1, 1}}), true},
        {"blank taking a glyph 99 of no width", MakeGlyphFont({{'c', 0, 0, 0, 5, 1}, {'A', 0, 0, 1, 1, 1}}), true},
    };
    for (const Case& k : kCases) {
        Cache().Release();
        const std::string kFont = m_kFolder.Write("bad.img", k.m_kBytes);
        BitmapFontRecord* pkRecord = Cache().LoadGlyphs(kFont, m_kPalette, "A");
        ASSERT_NE(pkRecord, nullptr) << k.m_pcWhat;
        EXPECT_EQ(pkRecord->m_aspTextures['A'] != nullptr, k.m_bGlyph) << k.m_pcWhat;
        if (k.m_bGlyph) {
            EXPECT_EQ(pkRecord->m_akMetrics['A'].m_usWidth, 0) << k.m_pcWhat;
            EXPECT_EQ(pkRecord->m_aspTextures['A']->GetRawData()->GetWidth(), 8u) << k.m_pcWhat;
            EXPECT_NE(Cache().RenderText(kFont, m_kPalette, "AcA"), nullptr) << k.m_pcWhat;
        }
    }
    KartSetDebugOutputSink({});
}

}  // namespace
