// The kart and pilot sample data made in code: kart models for each class and resolution
// with every node the kart code looks up, the menu models, skins, number and shadow
// textures, and the pilot keyframe files of the animation table.
//
// A kart model: a top node holding "Scene Root" (forward is +z, up +y) with "chassis"
// (body, seat, number plates, "reflect chassis", "muffler"), the pilot "parent" (the
// "Bip01" skeleton, the helmet "casque" with "reflect casque", "Biped Object" and
// "Bip01 Footsteps"), "roue01".."roue04" (front left, front right, rear left, rear right),
// "volant", "kartboundbox", "kartvolume", "Direct01" and "Direct02" (each a node whose
// first child is a texture effect); "Camera01" and "Camera01.Target" beside "Scene Root".
// Textures are named by file, so the kart code can swap the skins:
// "Data\kart\k_skin_100_jaune.tga" (125: "k_skin_125_jaune", 250: "k_skin_250_bones"),
// "Data\kart\k_skin_100_noir.tga", "Data\kart\p_skin_pilote_jaune.tga" (250:
// "p_skin_pilote_bones"), "Data\kart\k_11_32.tga" and "Data\kart\k_33_32.tga".
#pragma once

#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"

// Class 0 (100cc), 1 (125cc), 2 (250cc); resolution 0 (low), 1 (med), 2 (high): more
// facets on the wheels and the pilot's helmet.
NiRef<NiNode> BuildKartModel(int iClass, int iResolution);
// The menu models: the kart of a class without its pilot, and the pilot alone ("parent").
NiRef<NiNode> BuildMenuKartModel(int iClass);
NiRef<NiNode> BuildMenuPilotModel();
// The bones of the pilot skeleton below "Bip01" (itself included) in depth-first order,
// the order the keyframe files list them in.
std::vector<std::string> PilotBoneNames();

// Writes into the kart folder: the nine models "ckart_<class>cc_<resolution>.nif", the
// menu models, every kart and pilot skin the pilot colours name, the number textures
// "k_00_32.tga".."k_99_32.tga" and the shadow textures. False with the reason on failure.
bool WriteSampleKarts(const std::string& kFolder, std::string& kError);
// Writes every pilot keyframe file of the animation table into the animation folder:
// "ckart_<class>cc_<resolution>_<word>.kf" for each row, class and resolution, and the
// pedal postures "ckart_100cc_low_break_level<n>.kf" and "..._gaz_level<n>.kf".
bool WritePilotAnimations(const std::string& kFolder, std::string& kError);
// The file names WritePilotAnimations writes (without folder).
std::vector<std::string> PilotAnimationFiles();
