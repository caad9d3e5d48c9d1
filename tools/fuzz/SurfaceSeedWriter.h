// Seeds of the scene-file fuzz target for Bezier surfaces: each patch kind standalone and
// a mesh of indexed patches with a listed edge.
#pragma once

#include <string>

// Writes the files into the folder; false when one could not be written.
bool WriteSurfaceSeeds(const std::string& kFolder);
