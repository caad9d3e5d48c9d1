// NiFltAnimationNode: a switch node that picks its child from the time, cycling through
// the children once per period (a flip-book of subtrees), optionally back and forth.
#pragma once

#include "engine/core/NiSwitchNode.h"

class NiFltAnimationNode : public NiSwitchNode {
    NI_DECLARE_CLASS(NiFltAnimationNode)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Bit 6 of the flags word: run the children forwards, then backwards, each period.
    static constexpr uint16_t BOUNCE_BIT = 6;

    // Period 1 second, bounce off.
    NiFltAnimationNode();

    bool GetBounce() const { return GetFlagBit(BOUNCE_BIT); }
    void SetBounce(bool bOn) { SetFlagBit(bOn, BOUNCE_BIT); }

    // m_iIndex for the time (seconds); nothing changes without child slots or with a
    // period not above 0.
    void SelectChildFromTime(double dTime);

    // Chooses the child for the last update time, draws it, then sets m_iIndex back to -1.
    void DrawSelf(NiCamera* pkCamera) override;

    NiObject* CreateCopy() override;
    // Record: the switch node's, then m_dPeriod (f64).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // Length of one cycle in seconds. Plain data.
    double m_dPeriod = 1.0;
};
