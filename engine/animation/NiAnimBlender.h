// NiAnimBlender: several complete keyframe sequences (position and rotation keys per
// animated object, a length, text keys and a cycle type each) carried for one group of
// animated objects. Scenes load, copy, compare and write it; its update changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/NiPosKey.h"
#include "engine/animation/NiRotKey.h"
#include "engine/animation/NiTextKey.h"
#include "engine/core/NiTimeController.h"

class NiObjectNET;

class NiAnimBlender : public NiTimeController {
    NI_DECLARE_CLASS(NiAnimBlender)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiAnimBlender() = default;
    ~NiAnimBlender() override;

    // Links are plain: the scene owns the root, the objects and their controllers, and
    // keeps them alive while the blender is used. A load drops links to objects that the
    // file's top-level objects do not hold through their links (they go when it ends).
    NiObjectNET* GetRoot() const { return m_pkRoot; }
    uint32_t GetObjectCount() const { return m_uiNumObjects; }
    uint32_t GetSequenceCount() const { return m_uiNumSequences; }
    NiObjectNET* GetObjectAt(uint32_t n) const { return n < m_uiNumObjects ? m_kObjects[n] : nullptr; }
    NiTimeController* GetControllerAt(uint32_t n) const {
        return n < m_uiNumObjects ? m_kControllers[n] : nullptr;
    }
    // Empties the blender and makes room for S sequences over the objects (each with its
    // keyframe controller, may be null).
    void SetShape(NiObjectNET* pkRoot, const std::vector<NiObjectNET*>& kObjects,
                  const std::vector<NiTimeController*>& kControllers, uint32_t uiSequences);
    NiPosKeySequence& PositionKeys(uint32_t s, uint32_t n) { return m_spPosKeys[s * m_uiNumObjects + n]; }
    NiRotKeySequence& RotationKeys(uint32_t s, uint32_t n) { return m_spRotKeys[s * m_uiNumObjects + n]; }
    float& Length(uint32_t s) { return m_kLengths[s]; }
    uint32_t& CycleType(uint32_t s) { return m_kCycleTypes[s]; }
    uint32_t GetTextKeyCount(uint32_t s) const { return static_cast<uint32_t>(m_kTextKeys[s].size()); }
    const NiTextKey& GetTextKey(uint32_t s, uint32_t i) const { return *m_kTextKeys[s][i]; }
    void AddTextKey(uint32_t s, float fTime, const char* pcText);

    // No effect: nothing selects or blends the sequences.
    void AdvanceTo(float) override {}
    bool AcceptsTarget(NiObjectNET* pkObject) override { return pkObject != nullptr; }

    // A copy with the same key values; FinishCopy points it at the copied root, objects
    // and their (exactly) keyframe controllers.
    NiObject* CreateCopy() override;
    void FinishCopy(NiObject* pkCopy) override;
    // Record: root, N, object ids, controller ids, S, position key counts (S × N), the
    // non-empty lists (type and keys), rotation key counts and lists, lengths, text-key
    // counts, text keys, cycle types.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    void AfterLinks(NiStream& kStream) override;
    // The controller part, then each object and each controller.
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Controller part; the same root object; N and S; keys, lengths, text keys and cycle
    // types; objects and controllers pairwise both absent or both present and equal. A
    // blender compared while another blender compares its objects answers equal.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // The root and the blended objects: the scene holds them, the blender only names them.
    void ForEachUnownedLink(const std::function<void(const NiObject*)>& kVisit) const override;

private:
    void Clear();

    NiObjectNET* m_pkRoot = nullptr;
    uint32_t m_uiNumObjects = 0;
    uint32_t m_uiNumSequences = 0;
    std::vector<NiObjectNET*> m_kObjects;
    std::vector<NiTimeController*> m_kControllers;
    std::unique_ptr<NiPosKeySequence[]> m_spPosKeys;  // S × N, sequence-major
    std::unique_ptr<NiRotKeySequence[]> m_spRotKeys;
    std::vector<float> m_kLengths;
    std::vector<std::vector<std::unique_ptr<NiTextKey>>> m_kTextKeys;
    std::vector<uint32_t> m_kCycleTypes;
};
