// Glyph pages drawn by the data builder: no glyph may lose ink past its box, whether the
// box is fixed by the menu font's table or made by the page builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/MenuFontGlyphs.h"
#include "game/sampledata/SampleGuiBuilder.h"

namespace {

int ColumnInk(const SampleCanvas& kPage, const SampleGlyphBox& kBox, int x)
{
    int iInk = 0;
    for (int y = kBox.m_iTop; y <= kBox.m_iBottom; ++y)
        iInk += kPage.Get(x, y).a;
    return iInk;
}

int BoxInk(const SampleCanvas& kPage, const SampleGlyphBox& kBox)
{
    int iInk = 0;
    for (int x = kBox.m_iLeft; x <= kBox.m_iRight; ++x)
        iInk += ColumnInk(kPage, kBox, x);
    return iInk;
}

// The inked columns of one row of a box, as first..last (-1 when the row is empty).
std::pair<int, int> RowSpan(const SampleCanvas& kPage, const SampleGlyphBox& kBox, int y)
{
    std::pair<int, int> kSpan{-1, -1};
    for (int x = kBox.m_iLeft; x <= kBox.m_iRight; ++x)
        if (kPage.Get(x, y).a >= 128) {
            if (kSpan.first < 0)
                kSpan.first = x;
            kSpan.second = x;
        }
    return kSpan;
}

}  // namespace

// The menu font's boxes are narrower than many glyphs' advance ('1' is 11 texels for a
// 17-pixel advance): each glyph must still be whole, with its box's edge columns clear.
TEST(SampleGlyphPagesTest, MenuFontGlyphsKeepTheirInkInsideTheirBoxes) {
    for (int iPage = 0; iPage < 2; ++iPage) {
        std::vector<SampleGlyphBox> kBoxes;
        for (const menufont::GlyphBox& kBox : menufont::GLYPHS)
            if (kBox.m_iPage == iPage)
                kBoxes.push_back({kBox.m_iCode, kBox.m_iLeft, kBox.m_iTop, kBox.m_iRight, kBox.m_iBottom});
        SampleCanvas kPage(256, 256, SampleColour{255, 255, 255, 0});
        std::string kError;
        ASSERT_TRUE(DrawSampleGlyphsIntoBoxes(SampleGuiFontPath(), 27, kBoxes, kPage, kError)) << kError;
        for (const SampleGlyphBox& kBox : kBoxes) {
            SCOPED_TRACE("glyph " + std::to_string(kBox.m_iCode));
            EXPECT_EQ(ColumnInk(kPage, kBox, kBox.m_iLeft), 0);
            EXPECT_EQ(ColumnInk(kPage, kBox, kBox.m_iRight), 0);
            EXPECT_GT(BoxInk(kPage, kBox), 255 * 8);
            // Descenders end above the bottom row (capital accents may touch the top one).
            for (int x = kBox.m_iLeft; x <= kBox.m_iRight; ++x)
                EXPECT_EQ(kPage.Get(x, kBox.m_iBottom).a, 0);
        }
        if (iPage != 0)
            continue;
        // The digit one: its foot reaches past the stem on both sides.
        const SampleGlyphBox* pkOne = nullptr;
        for (const SampleGlyphBox& kBox : kBoxes)
            if (kBox.m_iCode == '1')
                pkOne = &kBox;
        ASSERT_NE(pkOne, nullptr);
        int iFoot = pkOne->m_iBottom;
        while (iFoot > pkOne->m_iTop && RowSpan(kPage, *pkOne, iFoot).first < 0)
            --iFoot;
        const auto kFoot = RowSpan(kPage, *pkOne, iFoot);
        const auto kStem = RowSpan(kPage, *pkOne, iFoot - 6);
        ASSERT_GE(kStem.first, 0);
        EXPECT_LT(kFoot.first, kStem.first - 1);
        EXPECT_GT(kFoot.second, kStem.second + 1);
    }
}

// Page-builder boxes hold the whole glyph even when its ink starts left of the pen ('T',
// 'Y', 'j' and '_' at small sizes): the ink equals that of the glyph drawn in a wide box.
TEST(SampleGlyphPagesTest, PageBoxesHoldGlyphsWithANegativeBearing) {
    for (int iPixels : {9, 12, 14}) {
        for (char c : std::string("TYj_1W")) {
            SCOPED_TRACE(std::string("'") + c + "' at " + std::to_string(iPixels));
            SampleCanvas kPage(1, 1);
            std::vector<SampleGlyphBox> kBoxes;
            std::string kError;
            ASSERT_TRUE(BuildSampleGlyphPage(SampleGuiFontPath(), iPixels, std::string(1, c), kPage, kBoxes, kError))
                << kError;
            ASSERT_EQ(kBoxes.size(), 1u);
            SampleCanvas kWide(256, 256, SampleColour{255, 255, 255, 0});
            const SampleGlyphBox kWideBox{c, 10, 10, 10 + 4 * iPixels, kBoxes[0].m_iBottom - kBoxes[0].m_iTop + 10};
            ASSERT_TRUE(DrawSampleGlyphsIntoBoxes(SampleGuiFontPath(), iPixels, {kWideBox}, kWide, kError)) << kError;
            EXPECT_GT(BoxInk(kWide, kWideBox), 0);
            EXPECT_EQ(BoxInk(kPage, kBoxes[0]), BoxInk(kWide, kWideBox));
        }
    }
}
