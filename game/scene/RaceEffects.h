// The race's particle and weather effects on a race scene: the rain of wet races and the
// karts' wheel effects. (Billboards and the sun's lens flare come with the track.)
#pragma once

class CRaceScene;

// Gives the scene its rain and wheel-effects factories. The scene creates the rain for
// weather 2 and the wheel effects when the particle-effect setting is on, at each Load.
void InstallRaceEffects(CRaceScene& kScene);
