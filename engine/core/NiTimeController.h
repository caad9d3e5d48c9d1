// NiTimeController: base of every animation controller (flags, key-time mapping, target,
// controller chain, activation of whole subtrees).
#pragma once

#include <cfloat>
#include <cstdint>
#include <functional>

#include "engine/core/NiObject.h"

class NiObjectNET;

class NiTimeController : public NiObject {
    NI_DECLARE_CLASS(NiTimeController)
public:
    // Flag bits: bit 0 the anim type, bits 1-2 the cycle type, bit 3 active. Bits from 4
    // on belong to derived classes.
    enum AnimType : uint16_t { APP_TIME = 0, APP_INIT = 1 };
    enum CycleType : uint16_t { LOOP = 0, REVERSE = 1, CLAMP = 2 };
    static constexpr uint16_t ANIMTYPE_MASK = 0x0001;
    static constexpr uint16_t ANIMTYPE_POS = 0;
    static constexpr uint16_t CYCLETYPE_MASK = 0x0003;
    static constexpr uint16_t CYCLETYPE_POS = 1;
    static constexpr uint16_t ACTIVE_BIT = 3;
    // Active, CLAMP, APP_TIME.
    static constexpr uint16_t DEFAULT_FLAGS = 12;

    NiTimeController();
    // Releases the next controller (the rest of the chain goes with it when nothing else
    // holds it, without recursing once per controller).
    ~NiTimeController() override;

    // --- Flags.
    uint16_t GetFlags() const { return m_usFlags; }
    // flags = (flags without the bits uiMask << uiShift) | (uiValue << uiShift).
    void SetFlagField(uint16_t usValue, uint16_t usMask, uint16_t usShift);
    void SetFlagBit(bool bOn, uint16_t usBit);
    AnimType GetAnimType() const {
        return static_cast<AnimType>((m_usFlags >> ANIMTYPE_POS) & ANIMTYPE_MASK);
    }
    void SetAnimType(AnimType eType) { SetFlagField(eType, ANIMTYPE_MASK, ANIMTYPE_POS); }
    // 0 LOOP, 1 REVERSE, 2 CLAMP; 3 behaves as CLAMP.
    uint16_t GetCycleType() const { return (m_usFlags >> CYCLETYPE_POS) & CYCLETYPE_MASK; }
    void SetCycleType(CycleType eType) { SetFlagField(eType, CYCLETYPE_MASK, CYCLETYPE_POS); }
    bool IsActive() const { return (m_usFlags >> ACTIVE_BIT) & 1; }

    // --- Timing.
    float GetFrequency() const { return m_fFrequency; }
    void SetFrequency(float fFrequency) { m_fFrequency = fFrequency; }
    float GetPhase() const { return m_fPhase; }
    void SetPhase(float fPhase) { m_fPhase = fPhase; }
    float GetLoKeyTime() const { return m_fLoKeyTime; }
    float GetHiKeyTime() const { return m_fHiKeyTime; }
    void SetKeyTimes(float fLo, float fHi) {
        m_fLoKeyTime = fLo;
        m_fHiKeyTime = fHi;
    }
    // The application time an APP_INIT controller started at; -FLT_MAX until then.
    float GetStartTime() const { return m_fStartTime; }
    // The last application time given to ComputeLocalTime.
    float GetLastTime() const { return m_fLastTime; }

    // --- Target and chain. The target's controller list holds the controller; the
    // target itself is a plain pointer.
    NiObjectNET* GetTarget() const { return m_pTarget; }
    NiTimeController* GetNext() const { return m_spNext; }
    void SetNext(NiTimeController* pkNext) { m_spNext = pkNext; }
    // Controllers from this one to the end of the chain.
    uint32_t CountChain() const;

    // --- Controller operations.
    // Active bit set; start and last time -FLT_MAX (an APP_INIT controller restarts at
    // its next update).
    virtual void Activate();
    // Active bit set; start time fTime; last time -FLT_MAX.
    virtual void ActivateAt(float fTime);
    // Active bit cleared; start and last time -FLT_MAX.
    virtual void Deactivate();
    // Applies the animation for the application time to the target.
    virtual void AdvanceTo(float fTime) = 0;
    // Called for each controller of an object about to be drawn; nothing here.
    virtual void ApplyResult();
    // Moves the controller from its target's list to the head of the new target's list
    // (nothing when the target does not change). A controller that ends up held by
    // nothing is deleted before the call returns: the caller must not use it then.
    virtual void AttachToTarget(NiObjectNET* pkTarget);
    // Passes the call down the chain.
    virtual void ClearAppliedFlags();
    // Maps an application time to key time (stores it as the last time).
    virtual float ComputeLocalTime(float fTime);
    // True when the object is of a class the controller can animate.
    virtual bool AcceptsTarget(NiObjectNET* pkObject) = 0;
    // Calls the function for each object (other than the target) that the controller reads
    // through a plain pointer it does not own: code that removes objects from a scene must
    // keep these alive. None here.
    virtual void ForEachUnownedLink(const std::function<void(const NiObject*)>& kVisit) const;

    // Activate, ActivateAt or Deactivate every controller of the object, of the
    // properties that an AV object holds and, through nodes, of the whole subtree (the
    // objects below are those NiObjectNET::ForEachSubtreeMember gives). Null does nothing.
    static void ActivateSubtree(NiObjectNET* pkObject);
    static void ActivateSubtreeAt(NiObjectNET* pkObject, float fTime);
    static void DeactivateSubtree(NiObjectNET* pkObject);

    // --- Copy: abstract, so no copy of its own; derived classes make one and call
    // CopyMembers first.
    NiObject* CreateCopy() override;
    // Passes the call to the next controller with the copy's next controller.
    void FinishCopy(NiObject* pkCopy) override;
    // FinishCopy on the first controller of pkSource's chain that was copied into
    // pkCopy (controllers whose class makes no copy are skipped, as the copy skipped
    // them).
    static void FinishChainCopy(NiTimeController* pkSource, NiTimeController* pkCopy);

    // Record: own link id, next controller's link id, u16 flags, f32 frequency, phase,
    // low and high key time, target's link id. Link-record fields: 0 own id, 1 target,
    // 2 next controller; derived classes append theirs after LINK_FIELD_COUNT.
    static constexpr uint32_t LINK_FIELD_COUNT = 3;
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    // The target is a plain pointer that the target clears, when it goes, for the
    // controllers its list holds. A target read from a file whose list does not hold the
    // controller could go while the controller lives on: that target is dropped (with a
    // debug line) and the controller stays without one. Derived classes call this first.
    void AfterLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Same class, anim and cycle type (not the active bit), frequency, phase and key
    // times exactly, and both with a target or neither.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    // Copies flags, frequency, phase, key, start and last times; the target becomes the
    // target's copy in the copy operation in progress (none when the target is not being
    // copied); the next controller becomes a copy of the rest of the chain.
    void CopyMembers(NiTimeController* pkCopy) const;

private:
    friend class NiObjectNET;  // clears m_pTarget when the target goes away
    using Operation = void (*)(NiTimeController* pkController, float fTime);
    static void WalkSubtree(NiObjectNET* pkObject, Operation pfnOperation, float fTime);
    // The controller each chain walk is visiting: it does its own part only and leaves the
    // rest of the chain to the walk, so long chains never recurse once per controller.
    static thread_local const NiTimeController* ms_pkCollectStep;
    static thread_local const NiTimeController* ms_pkCopyStep;
    static thread_local const NiTimeController* ms_pkFinishStep;
    static thread_local const NiTimeController* ms_pkClearStep;

    uint16_t m_usFlags = DEFAULT_FLAGS;
    float m_fFrequency = 1.0f;
    float m_fPhase = 0.0f;
    float m_fLoKeyTime = FLT_MAX;
    float m_fHiKeyTime = -FLT_MAX;
    float m_fStartTime = -FLT_MAX;
    float m_fLastTime = -FLT_MAX;
    NiObjectNET* m_pTarget = nullptr;
    NiRef<NiTimeController> m_spNext;
};
