// NiKeyframeManager: files named keyframe sequences of one model, attaches and detaches
// their controllers on the model, and drives the active ones at each update.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/NiKeyframeSequence.h"
#include "engine/core/NiStringMap.h"
#include "engine/core/NiTimeController.h"

class NiKeyframeManager : public NiTimeController {
    NI_DECLARE_CLASS(NiKeyframeManager)
    NI_DECLARE_CREATE_FUNCTION
public:
    // A manager without a target (the stream's; its target comes with the links).
    NiKeyframeManager();
    // Puts the manager at the head of the target's controller list and sets the target
    // (null gives a manager without a target).
    explicit NiKeyframeManager(NiObjectNET* pkTarget);
    // Deletes every sequence.
    ~NiKeyframeManager() override;

    // Loads the sequence at the top-level index of the KF file and files it under the
    // name. A file that cannot be used adds nothing. A sequence already filed under the
    // name is deactivated and deleted.
    void AddSequence(const char* pcFileName, const char* pcSequenceName, uint32_t uiIndex);
    // Files a sequence made by the caller (ownership passes to the manager), as above.
    void FileSequence(std::unique_ptr<NiKeyframeSequence> spSequence);
    // The sequence filed under exactly that name, or null.
    NiKeyframeSequence* FindSequence(const char* pcName) const;
    uint32_t GetSequenceCount() const { return m_kSequences.GetCount(); }
    // Every sequence in the map's iteration order (bucket by bucket, each from its head).
    template <class TFunction>
    void ForEachSequence(TFunction&& fn) const {
        m_kSequences.ForEach([&](const char*, NiKeyframeSequence* pkSequence) { fn(pkSequence); });
    }

    // Attaches the sequence's controllers to the matching objects of the target's subtree.
    // On failure whatever was attached is detached again, the state stays and the answer
    // is false.
    bool ActivateSequence(NiKeyframeSequence* pkSequence);
    // Detaches them. On failure whatever was detached is attached again, the state stays
    // and the answer is false.
    bool DeactivateSequence(NiKeyframeSequence* pkSequence);
    // Detaches the second sequence's controllers, then the first's; both become inactive
    // when both succeed. A name that is not filed gives false.
    bool DeactivateBlendPair(const char* pcFirst, const char* pcSecond);

    // The manager cannot be switched off: these do nothing.
    void Activate() override;
    void ActivateAt(float fTime) override;
    void Deactivate() override;
    // Drives every controller (with keyframe data) of every active sequence, in map order:
    // Activate, AdvanceTo, Deactivate, so that they rest between two updates.
    void AdvanceTo(float fTime) override;
    bool AcceptsTarget(NiObjectNET* pkObject) override;

    // No caller needs these two; kept for the class's interface.
    virtual void NoOpHook();
    virtual const NiTypeRecord* GetTargetTypeRecord() const;

    // A new manager with no sequences.
    NiObject* CreateCopy() override;
    // Record: the controller part, the sequence count, then per sequence its name and
    // either a file reference (file name, top-level index) or the inline sequence
    // (reference value, text-key link, object count, then name and controller link per
    // object). File references are loaded while reading; one that does not load is
    // dropped.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    // Files the inline sequences; a controller that would hold the manager (a reference
    // loop) leaves its entry empty, with a debug line.
    void AfterLinks(NiStream& kStream) override;
    // The controller part, and the controllers and text keys of inline sequences (which
    // nothing else may hold in the file).
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    // Debug lines: the time controller's alone.

private:
    // Deactivation walk from the last name; on failure the detached part is attached again.
    bool DetachSequence(NiKeyframeSequence* pkSequence);
    NiAVObject* GetTargetObject() const;

    NiStringMap<NiKeyframeSequence*> m_kSequences;
};
