// The models of the kart parts that the career's shop and workshop show, new and worn, made
// in code (tyres, engines, brake disc, frame, crown, torsion pipe) under the catalogue's
// model names, and the placeholder model shown where there is no part.
#pragma once

#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"

// Every model file the part catalogue names (new and worn, the placeholder included), as
// the catalogue writes them ("data/menus/....NIF").
std::vector<std::string> PartModelFiles();
// The model of a file name (by what the name says: tyre, engine, brake, frame, crown,
// pipe, worn or new); the placeholder for any other name.
NiRef<NiNode> BuildPartModel(const std::string& kFile);
// Writes every part model into the menus folder (file names in lower case). False with the reason on failure.
bool WriteSamplePartModels(const std::string& kFolder, std::string& kError);
