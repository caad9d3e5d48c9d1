// The trophies of the season-end screens, made in code: a cup on a stem and a square base,
// turned about the vertical axis, in gold, silver or bronze.
#pragma once

#include <string>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"

// Place 0 gold, 1 silver, 2 bronze.
NiRef<NiNode> BuildTrophyModel(int iPlace);
// The file name of a place's trophy: "gold.nif", "silver.nif", "bronze.nif".
const char* TrophyFileName(int iPlace);
// Writes the three trophies into the menus folder. False with the reason on failure.
bool WriteSampleTrophies(const std::string& kFolder, std::string& kError);
