// NiMorphController: the older stream form of a morpher, converted while it is read.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation/NiFloatKey.h"
#include "engine/animation/NiMorpherController.h"
#include "engine/core/NiTimeController.h"

// NiMorphController: the older stream form of a morpher. Its create function reads the
// record and hands out an equivalent NiMorpherController on new NiMorphData instead;
// every link to the record names the new controller.
class NiMorphController : public NiTimeController {
    NI_DECLARE_CLASS(NiMorphController)
    NI_DECLARE_CREATE_FUNCTION
public:
    void AdvanceTo(float) override {}
    bool AcceptsTarget(NiObjectNET* pkObject) override { return pkObject != nullptr; }
    // Record: the controller part, T, V, K, bound (4 × f32), key type, K keys (type-5
    // keys carry T weights), T × V vertices.
    void ReadFromStream(NiStream& kStream) override;
    // The equivalent morpher: one TCB weight curve per target.
    NiMorpherController* Convert() const;

private:
    uint32_t m_uiNumTargets = 0;
    uint32_t m_uiNumVerts = 0;
    NiFloatKeySequence m_kKeys;
    std::vector<std::vector<NiVec3>> m_kTargets;
};
