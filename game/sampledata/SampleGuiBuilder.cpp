// The GUI sample data: FreeType glyphs into pages, glyph fonts and the intro background.
#include "game/sampledata/SampleGuiBuilder.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "game/sampledata/SampleTrackBuilder.h"

#ifndef KART_GUI_FONT_FILE
#define KART_GUI_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef KART_GUI_MONO_FONT_FILE
#define KART_GUI_MONO_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
#endif

const char* const SAMPLE_DIGIT_CHARACTERS = "0123456789:-./";
const char* const SAMPLE_DIGIT_CELL_CHARACTERS = "0123456789-";
const char* const SAMPLE_SEPARATOR_CELL_CHARACTERS = ":.";

namespace {

constexpr int PAGE_SIDE = 256;
// Coverage below this is the transparent index of a glyph font.
constexpr int FAINT_COVERAGE = 96;

// One rasterised glyph: coverage rows and where they sit.
struct RasterGlyph {
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iLeft = 0;     // from the pen
    int m_iTop = 0;      // rows below the line's top
    int m_iAdvance = 0;  // pixels
    std::vector<uint8_t> m_kCoverage;
};

// A FreeType face at one pixel size, closed with the object.
class GlyphRasterizer {
public:
    ~GlyphRasterizer()
    {
        if (m_pkFace)
            FT_Done_Face(m_pkFace);
        if (m_pkLibrary)
            FT_Done_FreeType(m_pkLibrary);
    }
    bool Open(const std::string& kPath, int iPixelHeight, std::string& rkError)
    {
        if (!std::filesystem::exists(kPath)) {
            rkError = "the font " + kPath + " is missing: install the Debian package fonts-dejavu-core "
                      "(scripts/install-deps.sh)";
            return false;
        }
        if (FT_Init_FreeType(&m_pkLibrary) != 0 || FT_New_Face(m_pkLibrary, kPath.c_str(), 0, &m_pkFace) != 0 ||
            FT_Set_Pixel_Sizes(m_pkFace, 0, static_cast<FT_UInt>(iPixelHeight)) != 0) {
            rkError = "the font " + kPath + " cannot be read by FreeType";
            return false;
        }
        m_iAscender = static_cast<int>(m_pkFace->size->metrics.ascender >> 6);
        m_iLineHeight = static_cast<int>((m_pkFace->size->metrics.ascender - m_pkFace->size->metrics.descender) >> 6);
        return true;
    }
    int LineHeight() const { return m_iLineHeight; }
    // The glyph of a character; a horizontal scale below 1 draws it narrower.
    bool Render(unsigned char c, RasterGlyph& rkGlyph, std::string& rkError, float fHorizontalScale = 1.0f)
    {
        FT_Matrix kSqueeze = {static_cast<FT_Fixed>(fHorizontalScale * 65536.0f), 0, 0, 0x10000};
        FT_Set_Transform(m_pkFace, fHorizontalScale == 1.0f ? nullptr : &kSqueeze, nullptr);
        const FT_Error iLoaded = FT_Load_Char(m_pkFace, c, FT_LOAD_RENDER);
        FT_Set_Transform(m_pkFace, nullptr, nullptr);
        if (iLoaded != 0) {
            rkError = std::string("the font has no glyph for '") + static_cast<char>(c) + "'";
            return false;
        }
        const FT_GlyphSlot pkSlot = m_pkFace->glyph;
        const FT_Bitmap& kBitmap = pkSlot->bitmap;
        rkGlyph.m_iWidth = static_cast<int>(kBitmap.width);
        rkGlyph.m_iHeight = static_cast<int>(kBitmap.rows);
        rkGlyph.m_iLeft = pkSlot->bitmap_left;
        rkGlyph.m_iTop = m_iAscender - pkSlot->bitmap_top;
        rkGlyph.m_iAdvance = static_cast<int>(pkSlot->advance.x >> 6);
        rkGlyph.m_kCoverage.assign(size_t(rkGlyph.m_iWidth) * size_t(rkGlyph.m_iHeight), 0);
        for (int r = 0; r < rkGlyph.m_iHeight; ++r)
            for (int x = 0; x < rkGlyph.m_iWidth; ++x)
                rkGlyph.m_kCoverage[size_t(r) * size_t(rkGlyph.m_iWidth) + size_t(x)] =
                    kBitmap.buffer[r * kBitmap.pitch + x];
        return true;
    }

private:
    FT_Library m_pkLibrary = nullptr;
    FT_Face m_pkFace = nullptr;
    int m_iAscender = 0;
    int m_iLineHeight = 0;
};

void PutLe16(std::vector<uint8_t>& rkBytes, size_t uiAt, uint16_t us)
{
    rkBytes[uiAt] = static_cast<uint8_t>(us);
    rkBytes[uiAt + 1] = static_cast<uint8_t>(us >> 8);
}

void PutLe32(std::vector<uint8_t>& rkBytes, size_t uiAt, uint32_t ui)
{
    for (int i = 0; i < 4; ++i)
        rkBytes[uiAt + size_t(i)] = static_cast<uint8_t>(ui >> (8 * i));
}

// Blends a glyph's coverage onto a canvas in a colour, its line's top-left at (x, y).
void BlendGlyph(SampleCanvas& rkCanvas, const RasterGlyph& kGlyph, int iX, int iY, const SampleColour& kColour)
{
    for (int r = 0; r < kGlyph.m_iHeight; ++r) {
        for (int c = 0; c < kGlyph.m_iWidth; ++c) {
            const int iCover = kGlyph.m_kCoverage[size_t(r) * size_t(kGlyph.m_iWidth) + size_t(c)];
            if (iCover == 0)
                continue;
            const int px = iX + kGlyph.m_iLeft + c;
            const int py = iY + kGlyph.m_iTop + r;
            SampleColour kWith = kColour;
            kWith.a = 255;
            rkCanvas.Set(px, py, SampleMix(rkCanvas.Get(px, py), kWith, static_cast<float>(iCover) / 255.0f));
        }
    }
}

}  // namespace

const char* SampleGuiFontPath()
{
    return KART_GUI_FONT_FILE;
}

const char* SampleGuiMonoFontPath()
{
    return KART_GUI_MONO_FONT_FILE;
}

std::string SamplePrintableAscii()
{
    std::string kText;
    for (int c = 32; c < 127; ++c)
        kText += static_cast<char>(c);
    return kText;
}

namespace {

// Puts a glyph's coverage on the page (white, coverage as alpha), its column 0 at x and its
// line's top at the box's top; pixels past the box are left out.
void PutGlyphInBox(SampleCanvas& rkPage, const RasterGlyph& kGlyph, const SampleGlyphBox& kBox, int iX)
{
    for (int r = 0; r < kGlyph.m_iHeight; ++r) {
        for (int x = 0; x < kGlyph.m_iWidth; ++x) {
            const uint8_t ucCover = kGlyph.m_kCoverage[size_t(r) * size_t(kGlyph.m_iWidth) + size_t(x)];
            const int px = iX + x;
            const int py = kBox.m_iTop + kGlyph.m_iTop + r;
            if (ucCover && px >= kBox.m_iLeft && px <= kBox.m_iRight && py >= kBox.m_iTop && py <= kBox.m_iBottom)
                rkPage.Set(px, py, SampleColour{255, 255, 255, ucCover});
        }
    }
}

}  // namespace

bool DrawSampleGlyphsIntoBoxes(const std::string& kFontPath, int iPixelHeight,
                               const std::vector<SampleGlyphBox>& kBoxes, SampleCanvas& rkPage, std::string& rkError)
{
    GlyphRasterizer kFont;
    if (!kFont.Open(kFontPath, iPixelHeight, rkError))
        return false;
    for (const SampleGlyphBox& kBox : kBoxes) {
        const unsigned char c = static_cast<unsigned char>(kBox.m_iCode);
        RasterGlyph kGlyph;
        if (!kFont.Render(c, kGlyph, rkError))
            return false;
        // The boxes are fixed elsewhere and often narrower than the glyph's advance (or
        // its ink): the bearing is dropped, and ink wider than the box less a clear column
        // on each side (room for the page's rim) is drawn narrower until it fits.
        const int iBoxWidth = kBox.m_iRight - kBox.m_iLeft + 1;
        const int iRoom = iBoxWidth >= 3 ? iBoxWidth - 2 : iBoxWidth;
        float fScale = 1.0f;
        while (kGlyph.m_iWidth > iRoom && fScale > 0.2f) {
            fScale *= std::min(0.98f, static_cast<float>(iRoom) / static_cast<float>(kGlyph.m_iWidth));
            if (!kFont.Render(c, kGlyph, rkError, fScale))
                return false;
        }
        PutGlyphInBox(rkPage, kGlyph, kBox, kBox.m_iLeft + (iBoxWidth - kGlyph.m_iWidth) / 2);
    }
    return true;
}

bool BuildSampleGlyphPage(const std::string& kFontPath, int iPixelHeight, const std::string& kCharacters,
                          SampleCanvas& rkPage, std::vector<SampleGlyphBox>& rkBoxes, std::string& rkError)
{
    GlyphRasterizer kFont;
    if (!kFont.Open(kFontPath, iPixelHeight, rkError))
        return false;
    rkPage = SampleCanvas(PAGE_SIDE, PAGE_SIDE, SampleColour{255, 255, 255, 0});
    rkBoxes.clear();
    const int iLine = kFont.LineHeight();
    int iX = 1;
    int iY = 1;
    for (unsigned char c : kCharacters) {
        RasterGlyph kGlyph;
        if (!kFont.Render(c, kGlyph, rkError))
            return false;
        // The box is the pen's advance, widened to hold the ink; ink left of the pen (a
        // negative bearing, as of 'T' or 'j' at small sizes) starts on the box's left edge.
        const int iInkLeft = std::max(kGlyph.m_iLeft, 0);
        const int iBoxWidth = std::max({kGlyph.m_iAdvance, iInkLeft + kGlyph.m_iWidth, 1});
        if (iX + iBoxWidth + 1 > PAGE_SIDE) {
            iX = 1;
            iY += iLine + 2;
        }
        if (iY + iLine > PAGE_SIDE) {
            rkError = "the glyphs do not fit on one page";
            return false;
        }
        rkBoxes.push_back({c, iX, iY, iX + iBoxWidth - 1, iY + iLine - 1});
        PutGlyphInBox(rkPage, kGlyph, rkBoxes.back(), iX + iInkLeft);
        iX += iBoxWidth + 2;
    }
    return true;
}

namespace {

// Appends one glyph to a glyph font file and points the character's entry at it; a glyph
// of fewer than two pixels is stored as a blank (one pixel, which the reader replaces by
// the size of 'c').
void PutGlyphRecord(std::vector<uint8_t>& rkBytes, unsigned char c, const RasterGlyph& kGlyph)
{
    const size_t uiAt = rkBytes.size();
    PutLe32(rkBytes, size_t(c) * 4, static_cast<uint32_t>(uiAt));
    if (kGlyph.m_iWidth * kGlyph.m_iHeight < 2) {
        rkBytes.resize(uiAt + 9, 0);
        PutLe16(rkBytes, uiAt + 4, 1);
        PutLe16(rkBytes, uiAt + 6, 1);
        return;
    }
    rkBytes.resize(uiAt + 8 + kGlyph.m_kCoverage.size(), 0);
    PutLe16(rkBytes, uiAt, static_cast<uint16_t>(static_cast<int16_t>(kGlyph.m_iLeft)));
    PutLe16(rkBytes, uiAt + 2, static_cast<uint16_t>(static_cast<int16_t>(kGlyph.m_iTop)));
    PutLe16(rkBytes, uiAt + 4, static_cast<uint16_t>(kGlyph.m_iWidth));
    PutLe16(rkBytes, uiAt + 6, static_cast<uint16_t>(kGlyph.m_iHeight));
    for (size_t i = 0; i < kGlyph.m_kCoverage.size(); ++i)
        rkBytes[uiAt + 8 + i] = kGlyph.m_kCoverage[i] < FAINT_COVERAGE ? 0 : kGlyph.m_kCoverage[i];
}

// The first and last columns of a glyph's ink (coverage the glyph font keeps); -1, -2
// for none.
std::pair<int, int> InkColumns(const RasterGlyph& kGlyph)
{
    std::pair<int, int> kSpan{-1, -2};
    for (int x = 0; x < kGlyph.m_iWidth; ++x)
        for (int r = 0; r < kGlyph.m_iHeight; ++r)
            if (kGlyph.m_kCoverage[size_t(r) * size_t(kGlyph.m_iWidth) + size_t(x)] >= FAINT_COVERAGE) {
                if (kSpan.first < 0)
                    kSpan.first = x;
                kSpan.second = x;
            }
    return kSpan;
}

int InkWidth(const RasterGlyph& kGlyph)
{
    const std::pair<int, int> kSpan = InkColumns(kGlyph);
    return kSpan.second - kSpan.first + 1;
}

// The glyph's ink centred across a cell of the given width (an odd column left over goes
// to the right) whose top row is the line's row iTop; the cell is iHeight rows high and
// starts at the pen.
RasterGlyph PutInCell(const RasterGlyph& kGlyph, int iWidth, int iTop, int iHeight)
{
    RasterGlyph kCell;
    kCell.m_iWidth = iWidth;
    kCell.m_iHeight = iHeight;
    kCell.m_iLeft = 0;
    kCell.m_iTop = iTop;
    kCell.m_iAdvance = iWidth;
    kCell.m_kCoverage.assign(size_t(iWidth) * size_t(iHeight), 0);
    const std::pair<int, int> kInk = InkColumns(kGlyph);
    const int iColumn = (iWidth - (kInk.second - kInk.first + 1)) / 2 - std::max(kInk.first, 0);
    for (int r = 0; r < kGlyph.m_iHeight; ++r) {
        const int y = kGlyph.m_iTop - iTop + r;
        for (int x = 0; x < kGlyph.m_iWidth; ++x) {
            const int px = iColumn + x;
            if (y >= 0 && y < iHeight && px >= 0 && px < iWidth)
                kCell.m_kCoverage[size_t(y) * size_t(iWidth) + size_t(px)] =
                    kGlyph.m_kCoverage[size_t(r) * size_t(kGlyph.m_iWidth) + size_t(x)];
        }
    }
    return kCell;
}

}  // namespace

bool BuildSampleGlyphFont(const std::string& kFontPath, int iPixelHeight, const std::string& kCharacters,
                          std::vector<uint8_t>& rkBytes, std::string& rkError)
{
    GlyphRasterizer kFont;
    if (!kFont.Open(kFontPath, iPixelHeight, rkError))
        return false;
    rkBytes.assign(256 * 4, 0);
    for (unsigned char c : kCharacters) {
        RasterGlyph kGlyph;
        if (!kFont.Render(c, kGlyph, rkError))
            return false;
        PutGlyphRecord(rkBytes, c, kGlyph);
    }
    return true;
}

bool BuildSampleDigitFont(const std::string& kFontPath, int iPixelHeight, std::vector<uint8_t>& rkBytes,
                          std::string& rkError)
{
    GlyphRasterizer kFont;
    if (!kFont.Open(kFontPath, iPixelHeight, rkError))
        return false;
    const std::string kDigitCell = SAMPLE_DIGIT_CELL_CHARACTERS;
    const std::string kSeparatorCell = SAMPLE_SEPARATOR_CELL_CHARACTERS;
    RasterGlyph akGlyphs[256];
    int iTop = 1 << 20, iBottom = -(1 << 20), iDigitInk = 0, iSeparatorInk = 0;
    for (unsigned char c : std::string(SAMPLE_DIGIT_CHARACTERS)) {
        if (!kFont.Render(c, akGlyphs[c], rkError))
            return false;
        const RasterGlyph& g = akGlyphs[c];
        const bool bDigit = kDigitCell.find(char(c)) != std::string::npos;
        const bool bSeparator = kSeparatorCell.find(char(c)) != std::string::npos;
        if (!bDigit && !bSeparator)
            continue;
        iTop = std::min(iTop, g.m_iTop);
        iBottom = std::max(iBottom, g.m_iTop + g.m_iHeight);
        (bDigit ? iDigitInk : iSeparatorInk) = std::max(bDigit ? iDigitInk : iSeparatorInk, InkWidth(g));
    }
    // The band of rows the cells cover: from the highest ink of their characters to the
    // line's foot (below the lowest ink), as a line of text takes its room.
    iBottom = std::max(iBottom, kFont.LineHeight());
    const int iHeight = std::max(iBottom - iTop, 1);
    const int iDigitWidth = iDigitInk + SAMPLE_DIGIT_CLEAR_COLUMNS;
    const int iSeparatorWidth = iSeparatorInk + SAMPLE_SEPARATOR_CLEAR_COLUMNS;
    rkBytes.assign(256 * 4, 0);
    for (unsigned char c : std::string(SAMPLE_DIGIT_CHARACTERS)) {
        if (kDigitCell.find(char(c)) != std::string::npos)
            PutGlyphRecord(rkBytes, c, PutInCell(akGlyphs[c], iDigitWidth, iTop, iHeight));
        else if (kSeparatorCell.find(char(c)) != std::string::npos)
            PutGlyphRecord(rkBytes, c, PutInCell(akGlyphs[c], iSeparatorWidth, iTop, iHeight));
        else
            PutGlyphRecord(rkBytes, c, akGlyphs[c]);
    }
    return true;
}

std::vector<uint8_t> BuildSamplePalette(uint8_t ucRed, uint8_t ucGreen, uint8_t ucBlue)
{
    std::vector<uint8_t> kBytes(768, 0);
    for (int i = 1; i < 256; ++i) {
        kBytes[size_t(3 * i)] = static_cast<uint8_t>(ucRed * i / 255);
        kBytes[size_t(3 * i + 1)] = static_cast<uint8_t>(ucGreen * i / 255);
        kBytes[size_t(3 * i + 2)] = static_cast<uint8_t>(ucBlue * i / 255);
    }
    return kBytes;
}

SampleCanvas BuildSampleIntroBackground(const std::string& kFontPath)
{
    SampleCanvas kCanvas(640, 480);
    kCanvas.VerticalGradient(SampleRgb(0.05f, 0.07f, 0.22f), SampleRgb(0.35f, 0.12f, 0.30f));
    kCanvas.Noise(7, 0.06f, 8);
    // A low sun behind a road that runs to the horizon.
    kCanvas.Disc(320.0f, 250.0f, 110.0f, SampleRgb(0.98f, 0.62f, 0.20f), 3.0f);
    kCanvas.FillRect(0, 300, 640, 480, SampleRgb(0.10f, 0.08f, 0.12f));
    for (int y = 300; y < 480; ++y) {
        const int iHalf = 8 + (y - 300) * 2;
        kCanvas.FillRect(320 - iHalf, y, 320 + iHalf, y + 1, SampleRgb(0.22f, 0.22f, 0.25f));
        if ((y / 12) % 2 == 0)
            kCanvas.FillRect(318, y, 322, y + 1, SampleRgb(0.95f, 0.90f, 0.70f));
    }
    // The studio's name, when the font can be read.
    GlyphRasterizer kFont;
    std::string kError;
    if (kFont.Open(kFontPath, 64, kError)) {
        const std::string kName = "DREVALIN";
        std::vector<RasterGlyph> kGlyphs(kName.size());
        int iWidth = 0;
        for (size_t i = 0; i < kName.size(); ++i) {
            kFont.Render(static_cast<unsigned char>(kName[i]), kGlyphs[i], kError);
            iWidth += kGlyphs[i].m_iAdvance;
        }
        int iX = (640 - iWidth) / 2;
        for (const RasterGlyph& kGlyph : kGlyphs) {
            BlendGlyph(kCanvas, kGlyph, iX + 3, 63, SampleRgb(0.0f, 0.0f, 0.0f));
            BlendGlyph(kCanvas, kGlyph, iX, 60, SampleRgb(1.0f, 0.93f, 0.75f));
            iX += kGlyph.m_iAdvance;
        }
    }
    return kCanvas;
}

bool WriteSampleGuiData(const std::string& kRoot, std::string& rkError)
{
    namespace fs = std::filesystem;
    const fs::path kData = fs::path(kRoot) / "data";
    std::error_code kCode;
    fs::create_directories(kData / "menus", kCode);
    fs::create_directories(kData / "fonts", kCode);
    fs::create_directories(fs::path(kRoot) / "fonts", kCode);
    // The fonts first: a missing font stops the build before anything is written.
    std::vector<uint8_t> kDigits;
    std::vector<uint8_t> kText;
    if (!BuildSampleDigitFont(SampleGuiMonoFontPath(), SAMPLE_DIGIT_PIXELS, kDigits, rkError) ||
        !BuildSampleGlyphFont(SampleGuiFontPath(), 14, SamplePrintableAscii(), kText, rkError))
        return false;
    const std::string kIntro = (kData / "menus" / "drevalin.nif").string();
    if (!WriteSampleImageNif(kIntro, BuildSampleIntroBackground(SampleGuiFontPath()), false)) {
        rkError = "cannot write " + kIntro;
        return false;
    }
    const std::pair<fs::path, std::vector<uint8_t>> kFiles[] = {
        {kData / "fonts" / "digital.img", kDigits},
        {kData / "fonts" / "digital_white.act", BuildSamplePalette(255, 255, 255)},
        {fs::path(kRoot) / "fonts" / "Font.img", kText},
        {fs::path(kRoot) / "fonts" / "pal2.ACT", BuildSamplePalette(255, 214, 90)},
    };
    for (const auto& [kPath, kBytes] : kFiles) {
        if (!WriteFileIfChanged(kPath.string(), kBytes)) {
            rkError = "cannot write " + kPath.string();
            return false;
        }
    }
    return true;
}
