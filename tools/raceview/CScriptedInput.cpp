#include "tools/raceview/CScriptedInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiTimeController.h"
#include "game/career/CReplayFrame.h"
#include "game/race/FlatDistance.h"
#include "game/scene/SceneGraphHelpers.h"

namespace {

constexpr float PI = 3.14159265f;
// How far ahead the aimed point lies: a base and a part of the speed (metres, seconds).
constexpr float AIM_BASE = 4.0f;
constexpr float AIM_PER_SPEED = 0.45f;
// How far ahead bends are looked for to slow down in time (metres).
constexpr float BRAKE_LOOKAHEAD = 25.0f;
constexpr float STEERING_GAIN = 2.2f;
constexpr float THROTTLE_GAIN = 0.35f;
// Nodes searched on either side of the last one before a search of the whole line.
constexpr int SEARCH_WINDOW = 12;
// A kart faster than this steers by its velocity rather than its body's facing.
constexpr float MOVING_SPEED = 1.0f;
// Height above the line at which a returned kart is put down (metres).
constexpr float RETURN_LIFT = 0.3f;

// The angle from heading h to direction d in the ground plane, positive to the left
// (y up: the left of a kart heading +z is +x).
float SignedAngle(const NiVec3& h, const NiVec3& d)
{
    const float fCross = h.z * d.x - h.x * d.z;
    const float fDot = h.x * d.x + h.z * d.z;
    return std::atan2(fCross, fDot);
}

}  // namespace

bool CScriptedInput::LoadLine(NiAVObject* pkRoot)
{
    m_kLine.clear();
    m_iNode = -1;
    m_iTravelled = 0;
    NiAVObject* pkPath = pkRoot ? FindNodeByName(pkRoot, PATH_NODE) : nullptr;
    NiTimeController* pkController = pkPath ? pkPath->FirstController() : nullptr;
    if (!pkController)
        return false;
    // One point a second of the path's keys, as the race's line is built.
    const float fHi = pkController->GetHiKeyTime();
    const int iCount = std::isfinite(fHi) && fHi > 0.0f ? static_cast<int>(std::min(fHi, 100000.0f)) : 0;
    std::vector<NiVec3> kPoints;
    kPoints.reserve(static_cast<size_t>(iCount));
    for (int i = 0; i < iCount; ++i) {
        pkPath->UpdateSubtree(static_cast<float>(i));
        kPoints.push_back(pkPath->m_worldTranslate);
    }
    pkPath->UpdateSubtree(0.0f);
    SetLine(std::move(kPoints));
    return HasLine();
}

void CScriptedInput::SetLine(std::vector<NiVec3> kPoints)
{
    m_kLine = kPoints.size() >= 3 ? std::move(kPoints) : std::vector<NiVec3>();
    m_iNode = -1;
    m_iTravelled = 0;
}

int CScriptedInput::NearestNode(const NiVec3& kPoint) const
{
    const int n = static_cast<int>(m_kLine.size());
    auto Best = [&](int iFrom, int iTo) {
        int iBest = -1;
        float fBest = 0.0f;
        for (int k = iFrom; k <= iTo; ++k) {
            const int i = ((k % n) + n) % n;
            const float f = FlatDistance(m_kLine[static_cast<size_t>(i)], kPoint);
            if (iBest < 0 || f < fBest) {
                iBest = i;
                fBest = f;
            }
        }
        return std::make_pair(iBest, fBest);
    };
    if (m_iNode >= 0) {
        // Near the last node unless the kart has left the line far behind.
        const auto kLocal = Best(m_iNode - SEARCH_WINDOW, m_iNode + SEARCH_WINDOW);
        if (kLocal.second < 30.0f)
            return kLocal.first;
    }
    return Best(0, n - 1).first;
}

bool CScriptedInput::GetReturnPose(const NiVec3& kPoint, NiVec3& kPosition, NiQuat& kRotation) const
{
    if (!HasLine())
        return false;
    const int n = static_cast<int>(m_kLine.size());
    const int i = NearestNode(kPoint);
    const NiVec3& a = m_kLine[static_cast<size_t>(i)];
    const NiVec3& b = m_kLine[static_cast<size_t>((i + 1) % n)];
    kPosition = a + NiVec3(0.0f, RETURN_LIFT, 0.0f);
    // A turn about y by the heading angle takes +z onto the direction to the next node.
    kRotation.FromAngleAxis(std::atan2(b.x - a.x, b.z - a.z), NiVec3(0.0f, 1.0f, 0.0f));
    return true;
}

float CScriptedInput::DistanceToLine(const NiVec3& kPoint) const
{
    const size_t n = m_kLine.size();
    float fBest = n ? FlatDistance(m_kLine[0], kPoint) : 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const NiVec3& a = m_kLine[i];
        const NiVec3& b = m_kLine[(i + 1) % n];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float fLength = dx * dx + dz * dz;
        float t = fLength > 0.0f ? ((kPoint.x - a.x) * dx + (kPoint.z - a.z) * dz) / fLength : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float ex = a.x + t * dx - kPoint.x, ez = a.z + t * dz - kPoint.z;
        fBest = std::min(fBest, std::sqrt(ex * ex + ez * ez));
    }
    return fBest;
}

CScriptedInput::Controls CScriptedInput::Steer(const CReplayFrame& kFrame)
{
    Controls kOut;
    if (!HasLine()) {
        kOut.fThrottle = 0.5f;
        return kOut;
    }
    const int n = static_cast<int>(m_kLine.size());
    const NiVec3& p = kFrame.m_kPosition;
    const int iNode = NearestNode(p);
    if (m_iNode >= 0) {
        int iStep = iNode - m_iNode;
        if (iStep > n / 2)
            iStep -= n;
        else if (iStep < -n / 2)
            iStep += n;
        m_iTravelled += iStep;
    }
    m_iNode = iNode;

    const float fSpeed = std::sqrt(kFrame.m_kVelocity.x * kFrame.m_kVelocity.x +
                                   kFrame.m_kVelocity.z * kFrame.m_kVelocity.z);
    NiVec3 kHeading = kFrame.m_kVelocity;
    if (fSpeed < MOVING_SPEED)
        kHeading = kFrame.m_kRotation.ToRotation().GetColumn(2);

    // The aimed point: the first node at least the aim distance away, further on.
    const float fAim = AIM_BASE + AIM_PER_SPEED * fSpeed;
    int iAim = (iNode + 1) % n;
    for (int k = 0; k < n && FlatDistance(m_kLine[static_cast<size_t>(iAim)], p) < fAim; ++k)
        iAim = (iAim + 1) % n;
    const NiVec3 kToAim = m_kLine[static_cast<size_t>(iAim)] - p;
    kOut.fSteering = std::clamp(STEERING_GAIN * SignedAngle(kHeading, kToAim), -1.0f, 1.0f);

    // The sharpest turn of the line over the braking distance sets the speed.
    float fTurn = 0.0f;
    float fRun = 0.0f;
    for (int k = 0; k < n && fRun < BRAKE_LOOKAHEAD; ++k) {
        const NiVec3& a = m_kLine[static_cast<size_t>((iNode + k) % n)];
        const NiVec3& b = m_kLine[static_cast<size_t>((iNode + k + 1) % n)];
        const NiVec3& c = m_kLine[static_cast<size_t>((iNode + k + 2) % n)];
        fTurn = std::max(fTurn, std::fabs(SignedAngle(b - a, c - b)) / std::max(FlatDistance(b, a), 1.0f));
        fRun += FlatDistance(b, a);
    }
    // fTurn is radians a metre: a bend of radius 10 m turns 0.1 rad a metre.
    const float fSharpness = std::clamp(fTurn * 10.0f, 0.0f, 1.0f);
    const float fTarget = STRAIGHT_SPEED - (STRAIGHT_SPEED - BEND_SPEED) * fSharpness;
    // A kart pointing the wrong way drives slowly until it has turned.
    const float fOff = std::fabs(SignedAngle(kHeading, kToAim));
    const float fWanted = fOff > PI / 2 ? BEND_SPEED * 0.5f : fTarget;
    kOut.fThrottle = std::clamp(THROTTLE_GAIN * (fWanted - fSpeed), -1.0f, 1.0f);
    return kOut;
}

void CScriptedInput::MakeEvents(const Controls& kControls, InputEvent akEvents[2])
{
    InputEvent& kPedal = akEvents[0];
    kPedal = InputEvent();
    kPedal.deviceKind = InputEvent::KIND_JOYSTICK;
    kPedal.state = InputEvent::MOVED;
    kPedal.axisIndex = 1;
    kPedal.axisY = kControls.fThrottle;
    kPedal.action = kControls.fThrottle >= 0.0f ? InputEvent::ACTION_ACCELERATE : InputEvent::ACTION_BRAKE;
    kPedal.code = kControls.fThrottle == 0.0f ? InputEvent::CODE_CENTRED
                  : kControls.fThrottle > 0.0f ? InputEvent::CODE_Y_NEGATIVE
                                               : InputEvent::CODE_Y_POSITIVE;

    InputEvent& kWheel = akEvents[1];
    kWheel = InputEvent();
    kWheel.deviceKind = InputEvent::KIND_JOYSTICK;
    kWheel.state = InputEvent::MOVED;
    kWheel.axisIndex = 0;
    // The stick's X axis is positive to the right; the kart's steering to the left.
    kWheel.axisX = -kControls.fSteering;
    kWheel.action = kControls.fSteering >= 0.0f ? InputEvent::ACTION_STEER_PLUS : InputEvent::ACTION_STEER_MINUS;
    kWheel.code = kControls.fSteering == 0.0f ? InputEvent::CODE_CENTRED
                  : kControls.fSteering > 0.0f ? InputEvent::CODE_X_NEGATIVE
                                               : InputEvent::CODE_X_POSITIVE;
}
