// Seeds of the scene-file fuzz target for the animation periphery: particle systems with
// forces and colliders, morphers (also the older and the inline forms), an inverse-
// kinematics arm and an animation blender.
#pragma once

#include <string>

// Writes one file per kind into the folder; false when one could not be written.
bool WriteAnimationSeeds(const std::string& kFolder);
