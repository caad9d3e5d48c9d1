// CKartShadows: the textured, semi-transparent quad a racing kart casts on the ground. The
// physics writes its four corners every step; the quad follows them. A scene component
// driven by its kart visual: loaded when the visual is built, started at the visual's
// reset and updated in the visual's per-frame update; the quad is drawn with the kart.
#pragma once

#include "engine/core/NiBoundSphere.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "engine/geometry/NiTriShape.h"
#include "game/scene/CSceneComponent.h"
#include "game/scene/KartSceneLinks.h"

class CKartShadows : public CSceneComponent {
public:
    static constexpr int POINT_COUNT = 4;
    static constexpr float FROZEN_HEIGHT = -1000.0f;

    CKartShadows(int iKartIndex, NiNode* pkParent, const KartSceneLinks& kLinks);
    ~CKartShadows() override;
    CKartShadows(const CKartShadows&) = delete;
    CKartShadows& operator=(const CKartShadows&) = delete;

    // Builds the quad with its texture, texture-mode and vertex-colour properties under the
    // parent node; its bound radius is the chassis's world bound radius. Nothing without a
    // parent or when already loaded.
    void Load() override;
    // The blending and depth properties.
    void Start() override;
    // The bound follows the four points; the data is marked changed.
    void Update(float fTime) override;
    void SetVisible(bool bVisible);
    void SetEnabled(bool bEnabled);
    bool IsVisible() const { return m_bVisible; }
    bool IsEnabled() const { return m_bEnabled; }

    // The four corners, written by the physics (the quad's own vertex array); null before
    // Load.
    NiVec3* GetPoints() const;
    NiTriShape* GetPlane() const { return m_spPlane; }
    const NiBoundSphere& GetBound() const { return m_kBound; }

private:
    NiRef<NiTriShape> m_spPlane;
    NiBoundSphere m_kBound;
    bool m_bVisible = false;
    bool m_bEnabled = true;
    NiNode* m_pkParent;
    int m_iKartIndex;
    KartSceneLinks m_kLinks;
};
