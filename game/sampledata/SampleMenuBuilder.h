// The menus' pictures of the sample data, drawn by code: the two pages of the menu font
// (DejaVu glyphs drawn into the font's fixed rectangles), the animated mouse pointer, the
// menu buttons' resting and pointer-over animations, the main background, the loading
// screens and their progress bar, the alert box, and the small parts of lists and text
// boxes (arrows, slider, caret, frames). Everything is deterministic.
#pragma once

#include <string>

#include "game/sampledata/SampleImageBuilder.h"

// Pictures by name (tests look at them without writing files).
SampleCanvas BuildSampleMenuBackground();
SampleCanvas BuildSampleLoadingBackground(int iTheme);  // 1..3
SampleCanvas BuildSampleMenuButton(int iFrame, bool bOver);  // resting 0..10, over 1..12
SampleCanvas BuildSampleCursor(int iFrame);  // 1..30
// A menu font page (0 or 1), white glyphs with their coverage as alpha.
bool BuildSampleMenuFontPage(int iPage, SampleCanvas& rkPage, std::string& rkError);

// Writes every file under "<root>/data/menus" and "<root>/data/fonts"; files that would not
// change are left alone. False with the reason.
bool WriteSampleMenuData(const std::string& kRoot, std::string& rkError);
