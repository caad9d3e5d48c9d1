// The animation of the menu pilot ("ph_100cc_menu1.NIF", written with the kart models):
// a keyframe file whose first sequence drives the "Bip01" skeleton through a looping wave
// of 60 frames. The menus file it as both "idle" and "Current_Animation".
#pragma once

#include <string>

// The menu pilot's frames and the seconds of one frame.
constexpr int MENU_PILOT_FRAMES = 60;
constexpr float MENU_PILOT_FRAME_SECONDS = 0.03194449f;

// Writes "ph_100cc_menu1.kf" into the kart folder (left alone when unchanged). False with
// the reason on failure.
bool WriteMenuPilotAnimation(const std::string& kKartFolder, std::string& rkError);
