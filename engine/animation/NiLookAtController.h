// NiLookAtController: turns its target so that one local axis points at (or away from)
// another object of the scene.
#pragma once

#include <cstdint>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"

class NiLookAtController : public NiTimeController {
    NI_DECLARE_CLASS(NiLookAtController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flag bit 4: the axis points towards the look-at object (clear: away from it).
    static constexpr uint16_t FLIP_BIT = 4;
    // Flag bits 5 and 6: the axis, 0 X, 1 Y, 2 Z (3 is taken as X).
    enum Axis : uint16_t { X = 0, Y = 1, Z = 2 };
    static constexpr uint16_t AXIS_MASK = 0x3;
    static constexpr uint16_t AXIS_POS = 5;

    NiLookAtController();
    ~NiLookAtController() override;

    // The controller holds a reference to its look-at object, which may lie outside the
    // tree that holds the controller. The caller must not make it an object that holds the
    // controller (a reference loop); a file that does is refused that link.
    NiAVObject* GetLookAt() const { return m_spLookAt; }
    void SetLookAt(NiAVObject* pkObject) { m_spLookAt = pkObject; }
    bool GetFlip() const { return (GetFlags() >> FLIP_BIT) & 1u; }
    void SetFlip(bool bFlip) { SetFlagBit(bFlip, FLIP_BIT); }
    uint16_t GetAxis() const { return (GetFlags() >> AXIS_POS) & AXIS_MASK; }
    void SetAxis(uint16_t usAxis) { SetFlagField(usAxis & AXIS_MASK, AXIS_MASK, AXIS_POS); }

    // Rewrites the target's local rotation so that the chosen axis faces the look-at
    // object in world space (the parent's world rotation taken into account). Uses no
    // local time and leaves the last time alone.
    void AdvanceTo(float fTime) override;
    bool AcceptsTarget(NiObjectNET* pkObject) override;
    // The look-at object.
    void ForEachUnownedLink(const std::function<void(const NiObject*)>& kVisit) const override;

    // The copy looks at the same object; FinishCopy moves it to that object's copy when
    // the object was copied in the same operation.
    NiObject* CreateCopy() override;
    void FinishCopy(NiObject* pkCopy) override;
    // Record: the controller part, then the look-at object's link id.
    void ReadFromStream(NiStream& kStream) override;
    // The look-at object is taken once every holding link is in place: one that holds the
    // controller (through its subtree) is dropped with a debug line.
    void ResolveLinks(NiStream& kStream) override;
    void AfterLinks(NiStream& kStream) override;
    // The controller part and the look-at object.
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The controller part; both without a look-at object or both with equal ones.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    NiRef<NiAVObject> m_spLookAt;
};
