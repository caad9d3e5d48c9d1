// Textures of the particle systems, drawn by code: every "TEXTURE" a particle file names
// gets an image whose look follows its name (smoke puffs, tyre tracks, rain streaks,
// dirt, sand and snow grains, otherwise a soft disc).
#pragma once

#include <string>
#include <vector>

// The texture names (as written, in first-seen order) of every ".psys" file directly in
// the folder.
std::vector<std::string> ParticleTextureNames(const std::string& kParticleFolder);
// Writes the texture of every name under the base folder (the game's working folder: the
// names are relative to it, backslashes allowed). ".tga" names get TGA files, ".nif"
// names image scene files; other extensions are reported on stderr and passed over.
// False with the reason when a file cannot be written.
bool WriteParticleTextures(const std::string& kParticleFolder, const std::string& kBaseFolder, std::string& kError);
