// The track pictures of the menus' set-up screens: for each site a card of each layout
// (the layout's outline seen from above, drawn from its centre line, over the site's ground
// colour, the start marked in its kerb colour; the screen names the layout in words), and
// the empty card shown when no layout is chosen. Deterministic.
#pragma once

#include <string>

#include "game/sampledata/SampleImageBuilder.h"

constexpr int SAMPLE_TRACK_IMAGE_WIDTH = 256;
constexpr int SAMPLE_TRACK_IMAGE_HEIGHT = 128;

// The card of a layout (site 0-9); its outline's pixels are the road's light grey.
SampleCanvas BuildSampleTrackMenuImage(int iSite, bool bLong);
// The card without a layout.
SampleCanvas BuildSampleEmptyTrackImage();
// Where the layout's start point lies on its card (picture pixels, y downwards).
void SampleTrackImageStart(int iSite, bool bLong, int& rx, int& ry);

// The file name of a layout's card in the menus' folder: the track table's image name
// without its folder, then "_court.nif" or "_long.nif".
std::string SampleTrackImageFile(int iSite, bool bLong);
constexpr const char* SAMPLE_EMPTY_TRACK_IMAGE_FILE = "i_circuit_vide.nif";

// Writes the twenty cards and the empty one into the menus' folder; files that would not
// change are left alone. False with the reason.
bool WriteSampleTrackImages(const std::string& kMenusFolder, std::string& rkError);
