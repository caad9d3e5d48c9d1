// A leaf for the scene-graph tests: it keeps the property and effect states that reach
// it (sharing equal effect states as shapes do), has a unit model bound, and logs the
// passes that reach it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiPropertyState.h"

class SceneTestLeaf : public NiAVObject {
    NI_DECLARE_CLASS(SceneTestLeaf)
public:
    explicit SceneTestLeaf(const char* pcName = nullptr) {
        if (pcName) AssignName(pcName);
        ++s_iLive;
    }
    ~SceneTestLeaf() override { --s_iLive; }

    NiObject* CreateCopy() override {
        if (NiObject* pkDone = LookupCopy()) return pkDone;
        auto* pkCopy = new SceneTestLeaf;
        CopyMembers(pkCopy);
        pkCopy->m_kModelBound = m_kModelBound;
        return pkCopy;
    }
    void RecomputeWorldBound() override {
        m_worldBound.SetTransformed(m_kModelBound, m_worldRotate, m_worldTranslate, m_worldScale);
    }
    void ApplyPropertyState(NiPropertyState* pkState) override {
        m_spPropertyState = MergePropertyState(pkState, true);
    }
    // Shapes share equal effect states through NiEffectState::LastShared.
    void ApplyEffectState(NiEffectState* pkState) override {
        if (!pkState) {
            m_spEffectState = nullptr;
        } else if (pkState->Equals(NiEffectState::LastShared)) {
            m_spEffectState = NiEffectState::LastShared;
        } else {
            m_spEffectState = pkState;
            NiEffectState::LastShared = pkState;
        }
    }
    NiPropertyState* GetPropertyState() const override { return m_spPropertyState; }
    NiEffectState* GetEffectState() const override { return m_spEffectState; }
    void ApplyTransformToData(const NiMat3& kRotate, const NiVec3& kTranslate, bool) override {
        m_kAppliedRotate = kRotate;
        m_kAppliedTranslate = kTranslate;
        ++m_iTransformsApplied;
    }

    NiBoundSphere m_kModelBound{NiVec3(0.0f, 0.0f, 0.0f), 1.0f};
    NiRef<NiPropertyState> m_spPropertyState;
    NiRef<NiEffectState> m_spEffectState;
    NiMat3 m_kAppliedRotate;
    NiVec3 m_kAppliedTranslate;
    int m_iTransformsApplied = 0;

    static inline int s_iLive = 0;
};

// The light effect indices in a state's light list, in list order.
inline std::vector<int32_t> LightIndices(const NiEffectState* pkState) {
    std::vector<int32_t> kIndices;
    if (!pkState) return kIndices;
    for (const NiEffectStateEntry* p = pkState->GetLights(); p; p = p->next) {
        kIndices.push_back(p->effect->effectIndex);
    }
    return kIndices;
}
