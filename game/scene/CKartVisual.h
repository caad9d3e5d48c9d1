// CKartVisual: the on-screen form of one kart and its pilot: the model taken apart into a
// body and four free wheels, posed from kart frames, with the steering wheel, the pilot
// sampled at its kart's animation clock, the shadow, reflections, fades and shading.
#pragma once

#include <memory>

#include "engine/core/NiMat3.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiVec3.h"
#include "game/scene/KartSceneLinks.h"

class CKartSet;
class CKartShadows;
class CReplayFrame;

class CKartVisual {
public:
    static constexpr int WHEEL_COUNT = 4;
    static constexpr int GHOST = -1;
    enum FadeMode : int { FADE_NONE = 0, FADE_WITHDRAW = 1, FADE_HALF = 2, FADE_DONE = 3 };

    // Takes the model apart (the kart root is the model's "Scene Root", its parent the
    // loaded top-level node). A model without "chassis", "parent" or a parent node above
    // the root is refused: IsValid answers false and the visual does nothing.
    CKartVisual(CKartSet* pkKartSet, int iKartIndex, NiNode* pkKartRoot,
                const KartSceneLinks& kLinks);
    virtual ~CKartVisual();
    CKartVisual(const CKartVisual&) = delete;
    CKartVisual& operator=(const CKartVisual&) = delete;

    bool IsValid() const { return m_bValid; }
    void ApplyFrame(const CReplayFrame& kFrame);
    void Update(float fTime);
    void Reset();
    void SetVisible(bool bVisible);
    void SetShade(float fValue);
    void SetupLights();
    void EnableTranslucency();
    void SetTranslucent(int iMode);
    void AttachReflections();
    void DetachReflections();
    // Puts the current alpha on every material and vertex colour of the kart.
    void SetAlpha();

    NiNode* GetKartRoot() const { return m_spKartRoot; }
    NiNode* GetParentNode() const { return m_spParent; }
    NiNode* GetPilotNode() const { return m_spPilot; }
    NiNode* GetWheel(int i) const { return i >= 0 && i < WHEEL_COUNT ? m_aspWheels[i] : nullptr; }
    const NiVec3& GetWheelOffset(int i) const { return m_akWheelOffsets[i]; }
    NiNode* GetSteeringWheel() const { return m_spSteeringWheel; }
    CKartShadows* GetShadow() const { return m_spShadow.get(); }
    int GetKartIndex() const { return m_iKartIndex; }
    bool IsVisible() const { return m_bVisible; }
    float GetAlpha() const { return m_fAlpha; }
    int GetFadeMode() const { return m_iFadeMode; }
    float GetShade() const { return m_fShade; }
    NiTextureEffect* GetReflection(int i) const { return m_aspReflections[i]; }

private:
    bool SetUpModel();
    bool IsGhost() const { return m_iKartIndex == GHOST; }

    NiRef<NiNode> m_aspWheels[WHEEL_COUNT];
    NiVec3 m_kBodyPosition;
    NiVec3 m_akWheelOffsets[WHEEL_COUNT];
    NiRef<NiNode> m_spKartRoot;
    NiRef<NiNode> m_spParent;
    NiRef<NiNode> m_spPilot;
    std::unique_ptr<CKartShadows> m_spShadow;
    bool m_bVisible = true;
    bool m_bValid = false;
    int m_iKartIndex;
    float m_fAlpha = 1.0f;
    int m_iFadeMode = FADE_NONE;
    float m_fLastTime = 0.0f;
    NiRef<NiNode> m_spLightNode;
    NiRef<NiTextureEffect> m_aspReflections[2];
    CKartSet* m_pkKartSet;
    float m_fShade = 1.0f;
    NiRef<NiNode> m_spSteeringWheel;
    NiMat3 m_kSteeringWheelBase = NiMat3::Identity;
    float m_fSteering = 0.0f;
    KartSceneLinks m_kLinks;
};
