// The GUI part of the sample data: glyphs rasterised at build time from a free font
// installed from Debian (fonts-dejavu-core, through FreeType), the glyph-font and palette
// files of the bitmap fonts, glyph pages for screen texts, and the intro's background
// image. Nothing of the font is committed; a missing font stops the data build with a
// message naming the package.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/sampledata/SampleImageBuilder.h"

// The fonts the builder reads (found when the build was configured).
const char* SampleGuiFontPath();      // proportional
const char* SampleGuiMonoFontPath();  // monospaced bold, for the digit font

// One glyph's box on a 256 x 256 page: texel columns left..right and rows top..bottom,
// inclusive.
struct SampleGlyphBox {
    int m_iCode = 0;
    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iRight = 0;
    int m_iBottom = 0;
};

// Rasterises the characters of the text into rows of a 256 x 256 page, white with the
// glyph coverage as alpha (texel (0, 0) stays transparent), and answers each character's
// box. Every box is one line high (the font's line at that pixel size); the space has an
// empty box of its advance. False, with the reason, when the font cannot be read or the
// characters do not fit.
bool BuildSampleGlyphPage(const std::string& kFontPath, int iPixelHeight, const std::string& kCharacters,
                          SampleCanvas& rkPage, std::vector<SampleGlyphBox>& rkBoxes, std::string& rkError);

// Draws each box's character into its box of the page (white, coverage as alpha), its ink
// centred across the box and its line's top on the box's top row. Ink wider than the box
// less one column on each side is drawn narrower to fit; rows past the box are left out.
// For glyph tables fixed elsewhere (the menu font's pages).
bool DrawSampleGlyphsIntoBoxes(const std::string& kFontPath, int iPixelHeight,
                               const std::vector<SampleGlyphBox>& kBoxes, SampleCanvas& rkPage, std::string& rkError);

// A glyph font file of the characters: each glyph's coverage becomes palette indices
// (faint coverage 0, the transparent index), with its offsets from the line's top; a
// space is stored as a 1 x 1 blank (it takes the size of the glyph of 'c').
bool BuildSampleGlyphFont(const std::string& kFontPath, int iPixelHeight, const std::string& kCharacters,
                          std::vector<uint8_t>& rkBytes, std::string& rkError);
// The digital font of the HUD's numbers ("data/fonts/digital.img"): the glyphs of
// SAMPLE_DIGIT_CHARACTERS, of which the digits and the dash share one cell and the colon
// and the full stop another, each the same rows of the line (from the highest ink of
// these characters to the line's foot) with the ink centred across it. A time text's glyph
// polygons are made for the characters of its first text and later show others of the
// same cell ("--:--.--" shows digits, its full stop a colon), so every one of them shows
// whole, where it belongs; the separators' cell keeps clear columns beside their ink.
bool BuildSampleDigitFont(const std::string& kFontPath, int iPixelHeight, std::vector<uint8_t>& rkBytes,
                          std::string& rkError);
// A 768-byte palette: entry 0 black (transparent in glyph images), entries 1-255 a ramp
// from black to the colour.
std::vector<uint8_t> BuildSamplePalette(uint8_t ucRed, uint8_t ucGreen, uint8_t ucBlue);

// The intro's background picture (640 x 480).
SampleCanvas BuildSampleIntroBackground(const std::string& kFontPath);

// Writes the GUI data under the folder that holds "data": "data/menus/drevalin.nif",
// "data/fonts/digital.img" with "data/fonts/digital_white.act", and "fonts/Font.img" with
// "fonts/pal2.ACT" beside "data". Files that would not change are left alone.
bool WriteSampleGuiData(const std::string& kRoot, std::string& rkError);

// Characters of the two bitmap fonts.
extern const char* const SAMPLE_DIGIT_CHARACTERS;  // "0123456789:-./"
// The digital font's two cells, and the clear columns each adds to its widest ink: one
// between two digits (as the font's own spacing gives them), three on each side of a
// separator.
extern const char* const SAMPLE_DIGIT_CELL_CHARACTERS;      // "0123456789-"
extern const char* const SAMPLE_SEPARATOR_CELL_CHARACTERS;  // ":."
constexpr int SAMPLE_DIGIT_CLEAR_COLUMNS = 1;
constexpr int SAMPLE_SEPARATOR_CLEAR_COLUMNS = 6;
// The digital font's pixel height.
constexpr int SAMPLE_DIGIT_PIXELS = 22;
std::string SamplePrintableAscii();
