// NetKartState: the 35 bytes in which a kart's pose travels: position and body rotation as
// full floats, velocity, the first value, the two control values and the speed as single
// bytes. The wheel data and the state word stay behind.
#pragma once

#include "game/career/CReplayFrame.h"

#include <cstdint>

constexpr int kNetKartStateSize = 35;

// Speed factor of the speed byte: the display factor of the largest kart class, used for
// every kart so that both ends agree.
constexpr float kNetKartStateSpeedFactor = 1.45f;

// Writes the frame's travelling fields; fTopSpeedScale is the physics driver's scale of the
// first value. Values outside their byte's range are kept to it (velocity, speed) or keep
// their low 8 bits (first value, controls); a non-finite value counts as 0.
void EncodeNetKartState(const CReplayFrame& kFrame, float fTopSpeedScale, std::uint8_t aucOut[kNetKartStateSize]);
// Reads the travelling fields into the frame; its other fields keep their values.
void DecodeNetKartState(const std::uint8_t aucIn[kNetKartStateSize], float fTopSpeedScale, CReplayFrame& kFrame);
// True when every float of the state (position and rotation) is finite.
bool IsNetKartStateFinite(const std::uint8_t aucIn[kNetKartStateSize]);
