// The HUD's digital font as the data builder writes it. A time text's glyph polygons are
// made for the characters of its first text ("00:00.00", "--:--.--") and later take the
// pictures of others: digits in a dash's place, and in the best lap the colon in the full
// stop's place. Each picture must fit the polygon it is put in, and the separators must
// stand clear of the digits beside them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/sampledata/SampleGuiBuilder.h"

namespace {

struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<int> pixels;
    int At(int c, int r) const { return pixels[size_t(r) * size_t(w) + size_t(c)]; }
    // Clear columns on the left and on the right of the ink.
    int ClearLeft() const {
        for (int c = 0; c < w; ++c)
            for (int r = 0; r < h; ++r)
                if (At(c, r)) return c;
        return w;
    }
    int ClearRight() const {
        for (int c = w - 1; c >= 0; --c)
            for (int r = 0; r < h; ++r)
                if (At(c, r)) return w - 1 - c;
        return w;
    }
    // The inked rows, top to bottom.
    std::vector<bool> InkedRows() const {
        std::vector<bool> k(size_t(h), false);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                if (At(c, r)) k[size_t(r)] = true;
        return k;
    }
    int InkSum() const {
        int n = 0;
        for (int v : pixels) n += v;
        return n;
    }
};

int U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// The glyphs of a glyph font file: 256 offsets, then per glyph x, y, width, height and pixels.
std::map<char, Glyph> ReadFont(const std::vector<uint8_t>& b) {
    std::map<char, Glyph> k;
    for (int c = 0; c < 256; ++c) {
        const size_t at = size_t(b[4 * c] | b[4 * c + 1] << 8 | b[4 * c + 2] << 16 | b[4 * c + 3] << 24);
        if (!at || at + 8 > b.size()) continue;
        Glyph g{int16_t(U16(b, at)), int16_t(U16(b, at + 2)), U16(b, at + 4), U16(b, at + 6), {}};
        for (size_t i = 0; i < size_t(g.w) * size_t(g.h) && at + 8 + i < b.size(); ++i) g.pixels.push_back(b[at + 8 + i]);
        k[char(c)] = g;
    }
    return k;
}

TEST(SampleDigitFontTest, TimeCharactersShowWholeInEachOthersPlacesWithClearSeparators) {
    std::vector<uint8_t> kBytes, kPlainBytes;
    std::string kError;
    ASSERT_TRUE(BuildSampleDigitFont(SampleGuiMonoFontPath(), SAMPLE_DIGIT_PIXELS, kBytes, kError)) << kError;
    ASSERT_TRUE(BuildSampleGlyphFont(SampleGuiMonoFontPath(), SAMPLE_DIGIT_PIXELS, SAMPLE_DIGIT_CHARACTERS,
                                     kPlainBytes, kError))
        << kError;
    std::map<char, Glyph> kFont = ReadFont(kBytes);
    std::map<char, Glyph> kPlain = ReadFont(kPlainBytes);
    for (char c : std::string(SAMPLE_DIGIT_CHARACTERS)) {
        ASSERT_EQ(kFont.count(c), 1u) << c;
        ASSERT_EQ(kFont[c].pixels.size(), size_t(kFont[c].w) * size_t(kFont[c].h)) << c;
    }

    // Each character has the place and size of every other of its cell, and keeps its own
    // ink whole: the digits are as large as the font draws them.
    for (const char* pcCell : {SAMPLE_DIGIT_CELL_CHARACTERS, SAMPLE_SEPARATOR_CELL_CHARACTERS}) {
        const std::string kCell = pcCell;
        const Glyph& kFirst = kFont[kCell[0]];
        for (char c : kCell) {
            SCOPED_TRACE(std::string("'") + c + "'");
            EXPECT_EQ(kFont[c].x, kFirst.x);
            EXPECT_EQ(kFont[c].y, kFirst.y);
            EXPECT_EQ(kFont[c].w, kFirst.w);
            EXPECT_EQ(kFont[c].h, kFirst.h);
            EXPECT_EQ(kFont[c].InkSum(), kPlain[c].InkSum());
            // Neighbours never run together.
            for (char d : kCell) EXPECT_GE(kFont[c].ClearRight() + kFont[d].ClearLeft(), 1) << d;
        }
    }
    // Both cells cover the same rows of the line: a time reads on one line.
    EXPECT_EQ(kFont[':'].y, kFont['0'].y);
    EXPECT_EQ(kFont[':'].h, kFont['0'].h);

    // A separator stands clear of the digits on both sides: at least 3 columns between
    // their inks whichever digit is beside it.
    for (char d : std::string("0123456789")) {
        for (char s : std::string(":.")) {
            SCOPED_TRACE(std::string(1, d) + s + d);
            EXPECT_GE(kFont[d].ClearRight() + kFont[s].ClearLeft(), 3);
            EXPECT_GE(kFont[s].ClearRight() + kFont[d].ClearLeft(), 3);
        }
    }

    // The colon is two dots, the full stop one, level with the colon's lower dot.
    auto Dots = [](const std::vector<bool>& rows) {
        int n = 0;
        for (size_t r = 0; r < rows.size(); ++r) n += rows[r] && (r == 0 || !rows[r - 1]);
        return n;
    };
    const std::vector<bool> kColon = kFont[':'].InkedRows(), kStop = kFont['.'].InkedRows();
    EXPECT_EQ(Dots(kColon), 2);
    EXPECT_EQ(Dots(kStop), 1);
    int iLastColonRow = -1, iLastStopRow = -1;
    for (int r = 0; r < int(kColon.size()); ++r) {
        if (kColon[size_t(r)]) iLastColonRow = r;
        if (kStop[size_t(r)]) iLastStopRow = r;
    }
    EXPECT_NEAR(iLastStopRow, iLastColonRow, 1);
}

}  // namespace
