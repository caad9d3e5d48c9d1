// NetKartState: the kart state's byte layout and its scales.
#include "game/net/NetKartState.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kVelocityToByte = 7.9375f;
constexpr float kByteToVelocity = 0.12598425f;
constexpr float kByteToUnit = 0.003921569f;    // 1/255
constexpr float kByteToControl = 0.007843138f; // 2/255

// Truncates toward zero; NaN gives 0 and the ends are kept to [lo, hi].
int TruncateInto(float fValue, int iLow, int iHigh)
{
    if (std::isnan(fValue))
        return 0;
    if (fValue >= static_cast<float>(iHigh))
        return iHigh;
    if (fValue <= static_cast<float>(iLow))
        return iLow;
    return static_cast<int>(fValue);
}

// Truncates toward zero and keeps the low 8 bits; a value that no integer holds counts as 0.
std::uint8_t LowByte(float fValue)
{
    if (!std::isfinite(fValue) || std::fabs(fValue) >= 2147483648.0f)
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(fValue)) & 0xFFu);
}

void PutFloat(std::uint8_t* p, float fValue)
{
    const std::uint32_t uiBits = std::bit_cast<std::uint32_t>(fValue);
    p[0] = static_cast<std::uint8_t>(uiBits >> 24);
    p[1] = static_cast<std::uint8_t>(uiBits >> 16);
    p[2] = static_cast<std::uint8_t>(uiBits >> 8);
    p[3] = static_cast<std::uint8_t>(uiBits);
}

float GetFloat(const std::uint8_t* p)
{
    const std::uint32_t uiBits = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                 (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    return std::bit_cast<float>(uiBits);
}

} // namespace

void EncodeNetKartState(const CReplayFrame& kFrame, float fTopSpeedScale, std::uint8_t aucOut[kNetKartStateSize])
{
    PutFloat(aucOut + 0, kFrame.m_kPosition.x);
    PutFloat(aucOut + 4, kFrame.m_kPosition.y);
    PutFloat(aucOut + 8, kFrame.m_kPosition.z);
    PutFloat(aucOut + 12, kFrame.m_kRotation.w);
    PutFloat(aucOut + 16, kFrame.m_kRotation.x);
    PutFloat(aucOut + 20, kFrame.m_kRotation.y);
    PutFloat(aucOut + 24, kFrame.m_kRotation.z);
    aucOut[28] = static_cast<std::uint8_t>(static_cast<std::int8_t>(TruncateInto(kFrame.m_kVelocity.x * kVelocityToByte, -127, 127)));
    aucOut[29] = static_cast<std::uint8_t>(static_cast<std::int8_t>(TruncateInto(kFrame.m_kVelocity.y * kVelocityToByte, -127, 127)));
    aucOut[30] = static_cast<std::uint8_t>(static_cast<std::int8_t>(TruncateInto(kFrame.m_kVelocity.z * kVelocityToByte, -127, 127)));
    aucOut[31] = fTopSpeedScale > 0.0f ? LowByte(kFrame.m_fRpm * 255.0f / fTopSpeedScale) : 0;
    aucOut[32] = LowByte((kFrame.m_fSteering + 1.0f) * 127.5f);
    aucOut[33] = LowByte((kFrame.m_fPedal + 1.0f) * 127.5f);
    aucOut[34] = static_cast<std::uint8_t>(TruncateInto(kFrame.m_fSpeed * kNetKartStateSpeedFactor * 3.6f, 0, 255));
}

void DecodeNetKartState(const std::uint8_t aucIn[kNetKartStateSize], float fTopSpeedScale, CReplayFrame& kFrame)
{
    kFrame.m_kPosition.x = GetFloat(aucIn + 0);
    kFrame.m_kPosition.y = GetFloat(aucIn + 4);
    kFrame.m_kPosition.z = GetFloat(aucIn + 8);
    kFrame.m_kRotation.w = GetFloat(aucIn + 12);
    kFrame.m_kRotation.x = GetFloat(aucIn + 16);
    kFrame.m_kRotation.y = GetFloat(aucIn + 20);
    kFrame.m_kRotation.z = GetFloat(aucIn + 24);
    kFrame.m_kVelocity.x = static_cast<float>(static_cast<std::int8_t>(aucIn[28])) * kByteToVelocity;
    kFrame.m_kVelocity.y = static_cast<float>(static_cast<std::int8_t>(aucIn[29])) * kByteToVelocity;
    kFrame.m_kVelocity.z = static_cast<float>(static_cast<std::int8_t>(aucIn[30])) * kByteToVelocity;
    kFrame.m_fRpm = fTopSpeedScale * static_cast<float>(aucIn[31]) * kByteToUnit;
    kFrame.m_fSteering = static_cast<float>(aucIn[32]) * kByteToControl - 1.0f;
    kFrame.m_fPedal = static_cast<float>(aucIn[33]) * kByteToControl - 1.0f;
    kFrame.m_fSpeed = static_cast<float>(aucIn[34]) / (kNetKartStateSpeedFactor * 3.6f);
}

bool IsNetKartStateFinite(const std::uint8_t aucIn[kNetKartStateSize])
{
    for (int i = 0; i < 28; i += 4)
        if (!std::isfinite(GetFloat(aucIn + i)))
            return false;
    return true;
}
