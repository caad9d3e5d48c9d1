// NiMorpherController: blends a shape's vertex positions (or a curved mesh's control
// points) from the morph targets of its NiMorphData, weighted by their key curves.
#pragma once

#include <cstdint>

#include "engine/animation/NiMorphData.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTimeController.h"

class NiMorpherController : public NiTimeController {
    NI_DECLARE_CLASS(NiMorpherController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Flag bit asking for the normals of a morphed triangle shape to be rebuilt.
    static constexpr uint16_t UPDATE_NORMALS_BIT = 4;
    // Streams before this version store the morph inline, with weights in percent.
    static constexpr const char* LINKED_DATA_VERSION = "3.05";
    static constexpr float LEGACY_WEIGHT_SCALE = 0.01f;

    // Targets other than triangle shapes (curved meshes) are reached through hooks that
    // their library installs: the points to write (and how many), then what follows a
    // change of them.
    struct ControlPointHooks {
        NiVec3* (*pfnPoints)(NiObjectNET* pkTarget, uint32_t& ruiCount) = nullptr;
        void (*pfnChanged)(NiObjectNET* pkTarget) = nullptr;
    };
    static void SetControlPointHooks(const ControlPointHooks& kHooks);

    NiMorpherController() = default;

    NiMorphData* GetData() const { return m_spData; }
    void SetData(NiMorphData* pkData) { m_spData = pkData; }
    bool IsPending() const { return m_bPending; }

    // Records the time when it changed; the morph itself waits for ApplyResult.
    void AdvanceTo(float fTime) override;
    // Writes the blended positions: zero, then weight × target vertex for every target
    // (target 0 of relative data with weight 1, targets without keys skipped). A triangle
    // shape gets at most its own vertex count written, its normals rebuilt when bit 4 is
    // set, and its change count moved on.
    void ApplyResult() override;
    void ClearAppliedFlags() override;
    bool AcceptsTarget(NiObjectNET* pkObject) override;

    NiObject* CreateCopy() override;
    // Record: the controller part, then the data's link id; before version 3.05 the
    // morph inline, converted to relative data with target 0 as the base shape.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    // Copies the controller fields a converted legacy record keeps.
    void TakeControllerFields(const NiTimeController& kSource, uint16_t usFlags);

private:
    void ReadInlineMorph(NiStream& kStream);

    NiRef<NiMorphData> m_spData;
    bool m_bPending = false;
    float m_fPendingTime = 0.0f;
};
