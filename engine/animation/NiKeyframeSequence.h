// NiKeyframeSequence: one named animation: the keyframe controllers of a KF file (or of an
// inline manager entry) with the names of the objects they animate, and its text keys.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/core/NiPtrArray.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRefArray.h"

class NiAVObject;
class NiKeyframeManager;

class NiKeyframeSequence {
public:
    enum State : int32_t { INACTIVE = 0, ACTIVE = 1 };
    static constexpr uint32_t DEFAULT_CAPACITY = 12;

    // The name is copied; the arrays start with the capacity and grow by the step.
    explicit NiKeyframeSequence(const char* pcName, uint32_t uiCapacity = DEFAULT_CAPACITY,
                                uint32_t uiGrowBy = DEFAULT_CAPACITY);
    // Releases the text keys and the controllers and frees every text.
    ~NiKeyframeSequence();
    NiKeyframeSequence(const NiKeyframeSequence&) = delete;
    NiKeyframeSequence& operator=(const NiKeyframeSequence&) = delete;

    // The sequence of the NiSequenceStreamHelper at the top-level index of a KF file, or
    // null when the file cannot be loaded or that object is missing or of another kind.
    static std::unique_ptr<NiKeyframeSequence> LoadFromFile(const char* pcFileName,
                                                            const char* pcName,
                                                            uint32_t uiIndex);

    const char* GetName() const { return m_pcName; }
    const char* GetFileName() const { return m_pcFileName; }
    void SetFileName(const char* pcFileName);
    uint32_t GetTopLevelIndex() const { return m_uiIndex; }
    void SetTopLevelIndex(uint32_t uiIndex) { m_uiIndex = uiIndex; }
    uint32_t GetReferenceValue() const { return m_uiRefValue; }
    void SetReferenceValue(uint32_t uiValue) { m_uiRefValue = uiValue; }
    NiTextKeyExtraData* GetTextKeys() const { return m_spTextKeys; }
    void SetTextKeys(NiTextKeyExtraData* pkKeys) { m_spTextKeys = pkKeys; }
    NiKeyframeManager* GetManager() const { return m_pkManager; }
    void SetManager(NiKeyframeManager* pkManager) { m_pkManager = pkManager; }
    State GetState() const { return m_eState; }
    void SetState(State eState) { m_eState = eState; }

    // Object names and controllers, in matching order; a controller entry may be empty.
    uint32_t GetNumObjects() const { return m_uiNumObjects; }
    const char* GetObjectName(uint32_t uiIndex) const { return m_kNames.GetAt(uiIndex); }
    NiKeyframeController* GetController(uint32_t uiIndex) const {
        return m_kControllers.GetAt(uiIndex);
    }
    // Appends a copy of the name and the controller (which may be null).
    void AddObject(const char* pcName, NiKeyframeController* pkController);

    // Attaches controllers to the objects of the subtree whose names match the object
    // names, in depth-first pre-order, starting at name ruiIndex (which advances with each
    // match); each attached controller is left inactive. True when the last name matched.
    // A controller attached to the manager's own target goes right behind the manager in
    // the target's controller list.
    bool ActivateWalk(NiAVObject* pkObject, uint32_t& ruiIndex);
    // Detaches controllers from the matching objects of the subtree in the reverse order,
    // from name riIndex down (counting down with each match). True when name 0 matched.
    bool DeactivateWalk(NiAVObject* pkObject, int32_t& riIndex);

private:
    char* m_pcName = nullptr;
    char* m_pcFileName = nullptr;
    uint32_t m_uiIndex = 0;
    NiPtrArray<char> m_kNames;
    NiRefArray<NiKeyframeController> m_kControllers;
    uint32_t m_uiNumObjects = 0;
    NiRef<NiTextKeyExtraData> m_spTextKeys;
    uint32_t m_uiRefValue = 0;
    NiKeyframeManager* m_pkManager = nullptr;
    State m_eState = INACTIVE;
};
