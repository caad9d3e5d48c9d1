// NiCollisionSwitch: a node that can stop collision tests and picks from descending into
// its subtree.
#pragma once

#include <cstdint>

#include "engine/core/NiNode.h"

class NiCollisionSwitch : public NiNode {
    NI_DECLARE_CLASS(NiCollisionSwitch)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Bit 5 of the flags word: collisions and picks pass into the subtree.
    static constexpr uint16_t PROPAGATE_BIT = 5;

    // Propagation on.
    NiCollisionSwitch();

    bool GetPropagate() const { return (m_usFlags >> PROPAGATE_BIT) & 1u; }
    void SetPropagate(bool bOn) {
        if (bOn) m_usFlags = static_cast<uint16_t>(m_usFlags | (1u << PROPAGATE_BIT));
        else m_usFlags = static_cast<uint16_t>(m_usFlags & ~(1u << PROPAGATE_BIT));
    }

    // The node's tests with propagation on; nothing (false, 0) with it off.
    bool TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;
    int FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;
    bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) override;

    NiObject* CreateCopy() override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
};
