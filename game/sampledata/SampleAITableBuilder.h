// The computer pilots' tables of the generated tracks: for every layout and each kart class
// its site is raced in, an ideal speed and a throttle per racing-line node
// ("<stem>_e100cc_IdealSpeeds.dat", "<stem>_e100cc_AIThrottle.dat", and the same for 125cc
// and 250cc), computed from the racing line and the class's computer-kart properties; and
// the carburettor windows of the 100cc sites ("IACarburator.txt") on their straights.
#pragma once

#include <string>
#include <vector>

#include "engine/core/NiVec3.h"

class KartPhysicsProperties;

// What the tables are made from: a class's top speed, the grip it can count on in a bend,
// its pull and its brakes.
struct AIKartLimits {
    float m_fMaxSpeed = 25.0f;       // m/s
    float m_fCornerGrip = 10.0f;     // lateral acceleration held through a bend, m/s²
    float m_fBraking = 6.0f;         // deceleration before a bend, m/s²
    float m_fBrakePerPedal = 16.0f;  // deceleration of the brake pedal pressed fully, m/s²
    float m_fAcceleration = 0.0f;    // pull on full throttle below top speed, m/s² (0: unbounded)
    float m_fCornerPower = 250.0f;   // bend speed held below cbrt(this / curvature), m/s
};

// The limits of a class from its computer-kart properties and the physics' gravity and
// ground grip.
AIKartLimits MakeAIKartLimits(const KartPhysicsProperties& kKart, float fGravity, float fGroundFriction);

struct AITables {
    std::vector<float> m_kIdealSpeed;  // m/s, one per node
    std::vector<float> m_kThrottle;    // -1..1, one per node
};

// The tables of one class on a racing line: the speed each bend allows, lowered before it
// by what the brakes can take off; full throttle on the straights, part throttle in the
// bends and the brakes where the speed must come down.
AITables ComputeAITables(const std::vector<NiVec3>& kLine, const AIKartLimits& kLimits);

// The node windows [on, off] of a line's longest straights, at most three, in line order.
std::vector<std::pair<int, int>> FindStraightWindows(const std::vector<NiVec3>& kLine);

// Writes the tables of every layout for each class its site is raced in into the tracks
// folder, and "IACarburator.txt" into the scripts folder, reading the classes' properties
// and the physics settings from the given folders. False with the reason on the first
// failure. Files whose content would not change are left alone.
bool WriteAITables(const std::string& kTracksFolder, const std::string& kScriptsFolder,
                   const std::string& kPropertiesFolder, const std::string& kPhysicsSettings, std::string& kError);
