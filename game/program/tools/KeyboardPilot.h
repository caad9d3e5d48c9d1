// KeyboardPilot: drives the player's kart as a person at the keyboard would, with full
// presses and releases of the race keys only: it steers toward a point ahead on the racing
// line, holds a speed under the AI tables' ideal speeds over its braking distance (so it
// brakes before bends), steers round a kart standing in its way and does not run into a
// slower one, and asks to be put back on the track when the kart stands still, lies on its
// side or roof, or has left the track. Used by the race runner's "--keys pilot" and by the
// program's keyboard race test, which press the keys it answers.
#pragma once

#include "engine/core/NiVec3.h"

#include <vector>

class CReplayFrame;
class CRacingLine;

class KeyboardPilot {
public:
    // The keys held after a decision; each is pressed or released, never half.
    struct Keys {
        bool bUp = false, bDown = false, bLeft = false, bRight = false, bBack = false;
        bool operator==(const Keys&) const = default;
    };

    // Steering key presses start once the wanted steering differs from the kart's by this
    // much, so the keys are not changed every frame.
    static constexpr float STEERING_BAND = 0.08f;
    // The wanted steering is for the angle off the aim this far ahead (s), at the rate the
    // angle changed over the last frame, so the keys let go and the opposite lock comes
    // before the kart's nose reaches the aim. Steered by the angle alone, a kart swinging
    // back to the line at 20 m/s turned past it with its keys released and the opposite
    // lock came too late to catch it: with the power on its rear slid out and it ran into the
    // outer barrier of the next bend (typique-court 125cc, one lap, four karts, 20 frames per
    // second: seeds 3, 4 and 9 of 1-10; none with this).
    static constexpr float STEERING_LEAD = 0.2f;
    // The rate is taken at most this fast (rad/s): the aim jumps when it moves to pass a kart.
    static constexpr float MAX_AIM_SWING = 3.0f;
    // The deceleration the braking distances are planned with (m/s²), and the share of the
    // tables' ideal speeds held. The tables are made for the pilots' analog controls; with
    // the brake in short presses and the steering at full lock or nothing, the 100cc kart
    // ran wide into the walls of bends at 0.9 of them and 5 m/s²; at 0.75 it fell behind
    // the pilots' pace on the 125cc layouts. At 0.85, with a driven kart rolling freely from
    // a stand, the 125cc kart ran head-on into a bend's barrier at 70 km/h at 20 frames per
    // second (typique-long).
    static constexpr float PLANNED_BRAKING = 3.5f;
    static constexpr float IDEAL_SHARE = 0.8f;
    static constexpr float MIN_TARGET_SPEED = 6.0f;
    // The brake key is held at most this long at a time, then let go this long: held longer
    // the drive model locks the rear wheels (s).
    static constexpr float BRAKE_PRESS_SECONDS = 0.2f;
    static constexpr float BRAKE_REST_SECONDS = 0.1f;
    // Standing still (m/s) for this long (longer than a kart put back is held), or upset or
    // off the track for this long, asks to be put back; the next ask waits until the kart has
    // been held and released again.
    static constexpr float STUCK_SPEED = 0.8f;
    static constexpr float STUCK_SECONDS = 3.0f;
    static constexpr float UPSET_SECONDS = 1.0f;
    static constexpr float BACK_AGAIN_SECONDS = 3.0f;
    // A move this long in one frame (m) is the kart being put back.
    static constexpr float RESET_JUMP = 5.0f;
    // Standing behind a kart that moves (at least WAIT_MOVING m/s) in its path, nearer than
    // WAIT_GAP m bumper to bumper, the kart waits for it: the standing count pauses for up to
    // WAIT_SECONDS (longer than a computer kart takes to put itself back). Put back while it
    // waited behind karts crawling through a hairpin, it stood behind the same karts again and
    // asked again, race-long. A kart standing still ahead may be stuck on this one: no wait.
    static constexpr float WAIT_GAP = 4.0f;
    static constexpr float WAIT_MOVING = 0.5f;
    static constexpr float WAIT_SECONDS = 12.0f;

    // Another kart on the track, as the pilot sees it.
    struct Other {
        NiVec3 kPosition;
        NiVec3 kVelocity;
    };
    // A slower kart ahead in the pilot's path (as wide as the computer pilots count it): the
    // throttle is let go this long before it would be reached (s); the brake is pressed by
    // the computer pilots' own gap rule.
    static constexpr float LET_GO_SECONDS = 1.0f;
    // A kart standing or crawling (at most PASS_SLOW_SPEED m/s along the way, at least
    // PASS_CLOSING slower) within the ground this one covers in PASS_LOOK_SECONDS
    // (PASS_MIN_REACH to PASS_MAX_REACH m) and nearer than PASS_WIDTHS kart widths to the way
    // to the aim is passed: the aim moves beside it, that far from its centre, on the side
    // where the track leaves room for the kart and PASS_MARGIN m more. Braking alone, the
    // kart stood behind karts stopped on the track until it asked to be put back, and behind
    // again. Moving karts are followed (weaving round them at speed put it into walls).
    static constexpr float PASS_SLOW_SPEED = 5.0f;
    static constexpr float PASS_CLOSING = 2.0f;
    static constexpr float PASS_LOOK_SECONDS = 2.5f;
    static constexpr float PASS_MIN_REACH = 6.0f;
    static constexpr float PASS_MAX_REACH = 40.0f;
    static constexpr float PASS_WIDTHS = 2.0f;
    static constexpr float PASS_MARGIN = 0.5f;

    // While the flag that forbids passing is out (a pass of a moving kart is penalised, and a
    // second penalty disqualifies), a kart moving faster than PASS_SLOW_SPEED ahead within
    // this many kart widths either side is followed as one in the path: the pilot lets go and
    // brakes for it rather than drive by it.
    static constexpr float NO_PASSING_WIDTHS = 4.0f;

    // The keys for the kart's pose after the last frame: fClock is the race clock (keys are
    // held from 1 s before the start), fElapsed the frame's time, kOthers the other karts
    // still racing, bNoPassing whether the flag that forbids passing is out. The line must be
    // loaded.
    Keys Decide(const CReplayFrame& kFrame, const CRacingLine& kLine, float fClock, float fElapsed,
                const std::vector<Other>& kOthers = {}, bool bNoPassing = false);

    // The speed the last decision aimed for (m/s).
    float GetTargetSpeed() const { return m_fTargetSpeed; }

private:
    static NiVec3 AimPastSlowerKart(const CRacingLine& kLine, const NiVec3& p, float v, const NiVec3& kAim,
                                    const std::vector<Other>& kOthers);

    Keys m_kHeld;
    float m_fTargetSpeed = 0.0f;
    float m_fBrakeHeld = 0.0f;
    float m_fBrakeRest = 0.0f;
    float m_fStuck = 0.0f;
    float m_fWaited = 0.0f;
    float m_fUpset = 0.0f;
    float m_fSinceBack = BACK_AGAIN_SECONDS;
    NiVec3 m_kLast;
    bool m_bSeen = false;
    // The angle off the aim at the last decision, and whether there was one.
    float m_fLastAngle = 0.0f;
    bool m_bAngleSeen = false;
};
