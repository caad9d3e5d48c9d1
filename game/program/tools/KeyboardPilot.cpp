#include "game/program/tools/KeyboardPilot.h"

#include "game/career/CReplayFrame.h"
#include "game/program/tools/KartTrace.h"
#include "game/race/CAIBehaviour.h"
#include "game/race/CRacingLine.h"

#include <algorithm>
#include <cmath>

namespace {

// The angle on the ground from heading h to direction d; positive means the left key turns
// the kart toward d.
float SignedAngle(const NiVec3& h, const NiVec3& d)
{
    return std::atan2(h.z * d.x - h.x * d.z, h.x * d.x + h.z * d.z);
}

// The room beside point o toward the left of ground direction u (or its right): the ground
// distance from o to the border on that side at o's nearest node, 0 when that node's border
// points lie the other way.
float RoomBeside(const CRacingLine& kLine, const NiVec3& o, const NiVec3& u, bool bLeft)
{
    const CRacingLineNode& kNode = kLine.m_kNodes[size_t(kLine.FindClosestNode(o))];
    float fRoom = 0.0f;
    for (const NiVec3& b : {kNode.m_kFirstBorderPoint, kNode.m_kSecondBorderPoint})
        if ((u.z * (b.x - o.x) - u.x * (b.z - o.z) > 0.0f) == bLeft)
            fRoom = std::max(fRoom, GroundDistance(b, o));
    return fRoom;
}

// Braking for a slower kart in the path: the deceleration counted on and the time before
// the brakes bite.
constexpr float IN_PATH_DECELERATION = 4.0f;
constexpr float IN_PATH_REACTION_SECONDS = 0.3f;

// Whether a slower kart of kAhead lies ahead in the path of a kart of that box (width,
// height, length) going fOwnSpeed, so near that only braking now brings it down to that
// kart's speed before they touch: the gap closes at the difference of the speeds until the
// brakes have taken it away.
bool KartInPathNeedsBraking(const std::vector<CAIPerception>& kAhead, const std::vector<float>& kPaths,
                            const NiVec3& kBox, float fOwnSpeed)
{
    const float L = kBox.z;
    for (size_t i = 0; i < kAhead.size(); ++i) {
        const CAIPerception& p = kAhead[i];
        if (p.fLongitudinal <= 0.0f || std::fabs(p.fLateral) > kPaths[i])
            continue;
        const float fClosing = fOwnSpeed - std::max(p.fSpeed, 0.0f);
        if (fClosing <= 0.0f)
            continue;
        const float fNeeded = fClosing * IN_PATH_REACTION_SECONDS +
                              fClosing * fClosing / (2.0f * IN_PATH_DECELERATION);
        if (p.fLongitudinal - L <= fNeeded)
            return true;
    }
    return false;
}

}  // namespace

NiVec3 KeyboardPilot::AimPastSlowerKart(const CRacingLine& kLine, const NiVec3& p, float v, const NiVec3& kAim,
                                        const std::vector<Other>& kOthers)
{
    NiVec3 u(kAim.x - p.x, 0.0f, kAim.z - p.z);
    const float fLength = std::sqrt(u.x * u.x + u.z * u.z);
    if (fLength <= 0.0f || kLine.m_kFirstBorder.empty() || kLine.m_kSecondBorder.empty())
        return kAim;
    u = u / fLength;
    const NiVec3 kLeft(u.z, 0.0f, -u.x);
    const float fWidth = kLine.m_kKartBox.x, fKart = kLine.m_kKartBox.z;
    // Centre to centre when passing: the pilots' path half-width and a margin.
    const float fClear = PASS_WIDTHS * fWidth;
    const Other* pkNearest = nullptr;
    float fNearest = 0.0f, fNearestAside = 0.0f;
    for (const Other& o : kOthers) {
        const NiVec3 d(o.kPosition.x - p.x, 0.0f, o.kPosition.z - p.z);
        const float fAlong = d.x * u.x + d.z * u.z;
        const float fAside = d.x * kLeft.x + d.z * kLeft.z;
        const float fOther = o.kVelocity.x * u.x + o.kVelocity.z * u.z;
        const float fClosing = v - fOther;
        const float fReach = std::clamp(fKart + fClosing * PASS_LOOK_SECONDS, PASS_MIN_REACH, PASS_MAX_REACH);
        if (fAlong <= -0.5f * fKart || fAlong > fReach || std::fabs(fAside) >= fClear || fClosing < PASS_CLOSING ||
            fOther > PASS_SLOW_SPEED)
            continue;
        if (!pkNearest || fAlong < fNearest) {
            pkNearest = &o;
            fNearest = fAlong;
            fNearestAside = fAside;
        }
    }
    if (!pkNearest)
        return kAim;
    // The side this kart is on already first (the other kart to its left: pass on its right).
    const NiVec3& o = pkNearest->kPosition;
    const float fNeed = fClear + 0.5f * fWidth + PASS_MARGIN;
    const bool bFirstLeft = fNearestAside < 0.0f;
    for (const bool bLeft : {bFirstLeft, !bFirstLeft}) {
        if (RoomBeside(kLine, o, u, bLeft) < fNeed)
            continue;
        const NiVec3 kSide = bLeft ? kLeft : kLeft * -1.0f;
        NiVec3 kPass = o + kSide * fClear;
        // Alongside already: on past it, parallel.
        if (fNearest < fKart)
            kPass = kPass + u * (4.0f + 0.6f * std::max(v, 0.0f));
        kPass.y = kAim.y;
        return kPass;
    }
    return kAim;
}

KeyboardPilot::Keys KeyboardPilot::Decide(const CReplayFrame& kFrame, const CRacingLine& kLine, float fClock,
                                          float fElapsed, const std::vector<Other>& kOthers, bool bNoPassing)
{
    Keys k;
    const std::vector<CRacingLineNode>& kNodes = kLine.m_kNodes;
    const int n = static_cast<int>(kNodes.size());
    if (n < CRacingLine::MIN_NODES || fClock < -1.0f) {
        m_kHeld = k;
        m_bAngleSeen = false;
        return k;
    }
    const NiMat3 kAxes = kFrame.m_kRotation.ToRotation();
    const NiVec3 kForward = kAxes.GetColumn(2);
    const NiVec3 kUp = kAxes.GetColumn(1);
    const NiVec3& p = kFrame.m_kPosition;
    const float v = kFrame.m_kVelocity * kForward;

    // The point ahead on the line: along the segments from the nearest node's, the first
    // point at the look-ahead distance from the kart (farther when faster).
    const int iNear = kLine.FindClosestNode(p);
    const float fLook = 4.0f + 0.6f * std::max(v, 0.0f);
    int a = (iNear - 1 + n) % n;
    NiVec3 kAim = kNodes[size_t((iNear + 1) % n)].m_kPosition;
    for (int i = 0; i < n; ++i) {
        const NiVec3& A = kNodes[size_t(a)].m_kPosition;
        const NiVec3& B = kNodes[size_t((a + 1) % n)].m_kPosition;
        if (GroundDistance(B, p) >= fLook) {
            // Between A and B the distance reaches the look-ahead: halve toward it.
            float fLow = 0.0f, fHigh = 1.0f;
            for (int j = 0; j < 12; ++j) {
                const float fMid = 0.5f * (fLow + fHigh);
                (GroundDistance(A + (B - A) * fMid, p) >= fLook ? fHigh : fLow) = fMid;
            }
            kAim = A + (B - A) * fHigh;
            break;
        }
        a = (a + 1) % n;
    }
    // A slower kart in the way to the aim: steer round it on the side with room.
    kAim = AimPastSlowerKart(kLine, p, v, kAim, kOthers);
    const float fAngle = SignedAngle(kForward, kAim - p);

    // Steering: the keys move the kart's steering toward the wanted value (full lock at
    // about 25 degrees off the aim, as it will be STEERING_LEAD ahead); releasing both lets
    // it return to the middle. A kart put back onto the line starts without a swing.
    const bool bPutBack = m_bSeen && (p - m_kLast).Length() > RESET_JUMP;
    const float fSwing = m_bAngleSeen && !bPutBack && fElapsed > 0.0f
                             ? std::clamp((fAngle - m_fLastAngle) / fElapsed, -MAX_AIM_SWING, MAX_AIM_SWING)
                             : 0.0f;
    m_fLastAngle = fAngle;
    m_bAngleSeen = true;
    const float fWanted = std::clamp(2.3f * (fAngle + STEERING_LEAD * fSwing), -1.0f, 1.0f);
    const float s = kFrame.m_fSteering;
    k.bLeft = m_kHeld.bLeft;
    k.bRight = m_kHeld.bRight;
    if (fWanted > s + STEERING_BAND) {
        k.bLeft = fWanted > 0.0f;
        k.bRight = false;
    } else if (fWanted < s - STEERING_BAND) {
        k.bRight = fWanted < 0.0f;
        k.bLeft = false;
    }

    // Speed: the lowest speed over the braking distance ahead from which the kart can still
    // brake down to each node's ideal speed.
    float fTarget = 1e9f;
    float fRun = GroundDistance(kNodes[size_t(iNear)].m_kPosition, p);
    const float fHorizon = std::min(20.0f + v * v / (2.0f * PLANNED_BRAKING), 200.0f);
    for (int i = 0; i < n && fRun < fHorizon; ++i) {
        const CRacingLineNode& kNode = kNodes[size_t((iNear + i) % n)];
        if (kNode.m_fIdealSpeed > 0.0f) {
            const float fIdeal = IDEAL_SHARE * kNode.m_fIdealSpeed;
            fTarget = std::min(fTarget, std::sqrt(fIdeal * fIdeal + 2.0f * PLANNED_BRAKING * fRun));
        }
        fRun += GroundDistance(kNode.m_kPosition, kNodes[size_t((iNear + i + 1) % n)].m_kPosition);
    }
    if (fTarget > 1e8f)
        fTarget = kLine.m_fKartMaxSpeed;
    // Facing well away from the line: slowly, to turn.
    if (std::fabs(fAngle) > 1.0f)
        fTarget = std::min(fTarget, MIN_TARGET_SPEED);
    fTarget = std::max(fTarget, MIN_TARGET_SPEED);
    m_fTargetSpeed = fTarget;
    k.bUp = v < fTarget;
    k.bDown = v > fTarget + 1.5f;

    // A slower kart ahead in the path: let go of the throttle a while before it would be
    // reached, and brake when only braking now avoids it.
    const float fForwardLength = std::sqrt(kForward.x * kForward.x + kForward.z * kForward.z);
    bool bHeldUp = false;
    if (fForwardLength > 0.0f && !kOthers.empty()) {
        std::vector<CAIPerception> kAhead;
        std::vector<float> kPaths;
        for (const Other& o : kOthers) {
            const float dx = o.kPosition.x - p.x, dz = o.kPosition.z - p.z;
            CAIPerception c;
            c.fLongitudinal = (dx * kForward.x + dz * kForward.z) / fForwardLength;
            c.fLateral = (dx * kForward.z - dz * kForward.x) / fForwardLength;
            // The other kart's speed along this one's heading: one crossing the path counts
            // as standing in it.
            c.fSpeed = o.kVelocity * kForward / fForwardLength;
            kAhead.push_back(c);
            // Under the flag a moving kart anywhere across the road is followed, not passed.
            const float fOwnPath = 1.5f * kLine.m_kKartBox.x;
            const bool bFollowed = bNoPassing && c.fSpeed > PASS_SLOW_SPEED;
            const float fPath = bFollowed ? NO_PASSING_WIDTHS * kLine.m_kKartBox.x : fOwnPath;
            kPaths.push_back(fPath);
            const float fClosing = v - c.fSpeed;
            // Under the flag, drawing level with a moving kart beside it: fall back behind it.
            if (bFollowed && std::fabs(c.fLongitudinal) <= kLine.m_kKartBox.z &&
                std::fabs(c.fLateral) <= fPath && fClosing > -1.0f) {
                k.bUp = false;
                k.bDown = true;
            }
            if (c.fLongitudinal > 0.0f && std::fabs(c.fLateral) <= fPath && fClosing > 0.0f &&
                std::max(c.fLongitudinal - kLine.m_kKartBox.z, 0.0f) / fClosing < LET_GO_SECONDS)
                k.bUp = false;
            if (c.fLongitudinal > 0.0f && std::fabs(c.fLateral) <= fOwnPath &&
                c.fLongitudinal - kLine.m_kKartBox.z <= WAIT_GAP &&
                o.kVelocity.x * o.kVelocity.x + o.kVelocity.z * o.kVelocity.z >= WAIT_MOVING * WAIT_MOVING)
                bHeldUp = true;
        }
        if (KartInPathNeedsBraking(kAhead, kPaths, kLine.m_kKartBox, v)) {
            k.bUp = false;
            k.bDown = true;
        }
    }

    // The brake in short presses: held longer, the brake latch locks the rear wheels and the
    // kart slides away from its line (it spins when steering). Between presses it rests.
    if (m_fBrakeRest > 0.0f) {
        m_fBrakeRest -= fElapsed;
        k.bDown = false;
    } else if (k.bDown) {
        m_fBrakeHeld = m_kHeld.bDown ? m_fBrakeHeld + fElapsed : 0.0f;
        if (m_fBrakeHeld >= BRAKE_PRESS_SECONDS) {
            k.bDown = false;
            m_fBrakeRest = BRAKE_REST_SECONDS;
        }
    }

    // Back on the track: standing still, on its side or roof, or off the track. A kart put
    // back (by this key or by the race) starts its count again.
    const bool bRunning = fClock > 1.0f;
    if (m_bSeen && (p - m_kLast).Length() > RESET_JUMP)
        m_fStuck = m_fUpset = m_fWaited = 0.0f;
    m_kLast = p;
    m_bSeen = true;
    m_fSinceBack += fElapsed;
    if (bRunning && std::fabs(v) < STUCK_SPEED) {
        // Held up by a kart just ahead: waiting on purpose does not count, for a while.
        m_fWaited = bHeldUp ? m_fWaited + fElapsed : m_fWaited;
        if (!bHeldUp || m_fWaited > WAIT_SECONDS)
            m_fStuck += fElapsed;
    } else {
        m_fStuck = m_fWaited = 0.0f;
    }
    const bool bUpset = kUp.y < 0.3f || !IsBetweenBorders(kLine, p);
    m_fUpset = bRunning && bUpset ? m_fUpset + fElapsed : 0.0f;
    if (m_fSinceBack >= BACK_AGAIN_SECONDS && (m_fStuck > STUCK_SECONDS || m_fUpset > UPSET_SECONDS)) {
        k.bBack = true;
        m_fSinceBack = 0.0f;
        m_fStuck = m_fUpset = m_fWaited = 0.0f;
    }
    m_kHeld = k;
    return k;
}
