// CScriptedInput: the race viewer's driving rule for one kart. It samples the track's
// racing-line path (the node "position depart 01" and its path controller, one point a
// second of the path's keys), then every frame turns the kart's pose into the analog
// steering and throttle a joystick would give: it aims at a point of the line a little
// ahead and slows down before bends. It is a plain rule for looking at a race, not a
// computer pilot.
#pragma once

#include <vector>

#include "engine/core/NiQuat.h"
#include "engine/core/NiVec3.h"
#include "game/shell/InputEvent.h"

class CReplayFrame;
class NiAVObject;

class CScriptedInput {
public:
    static constexpr const char* PATH_NODE = "position depart 01";
    // Speeds in metres per second: on a straight, and the least one in a sharp bend.
    static constexpr float STRAIGHT_SPEED = 24.0f;
    static constexpr float BEND_SPEED = 9.0f;

    // Samples the path node below the root; false (and no line) when the node or its
    // controller is missing or its keys give fewer than three points.
    bool LoadLine(NiAVObject* pkRoot);
    // Takes the points as the line (tests, tools); fewer than three clear it.
    void SetLine(std::vector<NiVec3> kPoints);
    bool HasLine() const { return m_kLine.size() >= 3; }
    const std::vector<NiVec3>& GetLine() const { return m_kLine; }

    // The controls for the kart's frame: steering in -1..1 (positive to the left) and
    // throttle in -1..1 (negative brakes). Without a line: straight ahead at half throttle.
    struct Controls {
        float fSteering = 0.0f;
        float fThrottle = 0.0f;
    };
    Controls Steer(const CReplayFrame& kFrame);
    // The two joystick events (pedal, then steering) that give the controls to a kart.
    static void MakeEvents(const Controls& kControls, InputEvent akEvents[2]);

    // The node nearest to the kart at the last Steer, and how many nodes it has moved on
    // along the line since the first (laps included).
    int GetCurrentNode() const { return m_iNode; }
    int GetNodesTravelled() const { return m_iTravelled; }
    // Where a kart stuck off the line is put back: the line node nearest to the point,
    // raised a little, facing the next node (a kart faces its local +z). False without a
    // line.
    bool GetReturnPose(const NiVec3& kPoint, NiVec3& kPosition, NiQuat& kRotation) const;
    // Horizontal distance from a point to the line.
    float DistanceToLine(const NiVec3& kPoint) const;

private:
    int NearestNode(const NiVec3& kPoint) const;

    std::vector<NiVec3> m_kLine;
    int m_iNode = -1;
    int m_iTravelled = 0;
};
