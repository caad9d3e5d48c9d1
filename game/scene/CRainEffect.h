// CRainEffect: the rain of wet races, a screen overlay of 300 pale streaks falling through
// a fixed volume in front of a camera of their own, drawn after the race scene whatever
// the race camera does. Streaks that fall below the volume come back at the top while
// respawning is on; switched off (the camera under cover), the rain runs out.
#pragma once

#include <cstdint>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "engine/render/NiCamera.h"
#include "game/scene/IRaceSceneContext.h"

class NiRender;
class NiTriShape;
class NiRgba;

// One streak: one triangle of the shared geometry.
struct RainStreak {
    NiVec3* m_pkVertices = nullptr;  // tip, upper left, upper right
    NiRgba* m_pkColours = nullptr;
    float m_fX = 0.0f;  // depth along the rain camera's view
    float m_fY = 0.0f;  // height of the tip
    float m_fZ = 0.0f;  // side offset
    uint8_t m_ucActive = 0;

    // A new depth, height, side and tip alpha from the shared generator.
    void Respawn();
};

class CRainEffect : public IRainEffect {
public:
    static constexpr int STREAK_COUNT = 300;
    static constexpr float FALL_SPEED = 140.0f;    // units per second
    static constexpr float BOTTOM = -15.0f;        // below this a streak respawns
    static constexpr float STREAK_LENGTH = 3.0f;
    static constexpr float STREAK_HALF_WIDTH = 0.1f;

    // Builds the streaks, their geometry and the rain camera drawing through the renderer.
    explicit CRainEffect(NiRender* pkRenderer);
    ~CRainEffect() override;
    CRainEffect(const CRainEffect&) = delete;
    CRainEffect& operator=(const CRainEffect&) = delete;

    // The rain of the process (null when none).
    static CRainEffect* GetCurrent();

    void Update(float fFrameTime) override;
    void Render() override;
    // Respawning on or off.
    void SetEnabled(bool bOn) override { m_bRespawn = bOn; }
    bool IsEnabled() const { return m_bRespawn; }

    const RainStreak& GetStreak(int i) const { return m_akStreaks[i]; }
    NiCamera* GetCamera() const { return m_spCamera; }
    NiNode* GetRoot() const { return m_spRoot; }
    NiTriShape* GetGeometry() const { return m_pkGeometry; }
    // Streaks whose tip is at or above the bottom of the volume.
    int CountVisible() const;

private:
    void WriteHeights(RainStreak& kStreak) const;

    RainStreak m_akStreaks[STREAK_COUNT];
    NiRef<NiNode> m_spRoot;
    NiRef<NiCamera> m_spCamera;
    NiTriShape* m_pkGeometry = nullptr;  // held by the root
    bool m_bRespawn = true;
};
