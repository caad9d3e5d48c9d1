// The race scene's karts: the kart set (CKartSet) joined to the race scene. CRaceKartSet
// is the scene's IKartSet component; it answers the kart set's questions about the race
// (track root, track path, sectors, camera sector, map coordinates) from the scene it was
// made for, and forwards the scene's kart queries (grid, kart nodes, wheels, shadow
// points, frames, fades) to the kart visuals.
//
// Use: kScene.SetKartSet(CreateRaceKartSet(kScene, kLinks)); then per race SetKartCount,
// SetKartEntry per kart, and the scene's Load, Start, Frame and Unload.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/scene/CKartSet.h"
#include "game/scene/IRaceSceneContext.h"
#include "game/scene/KartSceneLinks.h"

class CRaceScene;
class CKartVisual;

class CRaceKartSet : public IKartSet, public IKartSetHost, public IKartTrackSectors {
public:
    CRaceKartSet(CRaceScene& kScene, const KartSceneLinks& kLinks);
    ~CRaceKartSet() override;

    // CSceneComponent: the scene calls them after the track's own Load and Start.
    void Load() override;
    void Start() override;
    void Unload() override;
    void Update(float fTotalTime) override;

    // IKartSet
    int GetKartCount() const override { return m_kKarts.GetKartCount(); }
    void SetKartCount(int iCount) override { m_kKarts.SetKartCount(iCount); }
    NiNode* GetKartNode(int i) const override { return m_kKarts.GetKartNode(i); }
    void SetViewedKart(int i) override { m_kKarts.SetViewedKart(i); }
    int GetViewedKart() const override { return m_kKarts.GetViewedKart(); }
    void SetExternalView(bool bOn) override { m_kKarts.SetExternalView(bOn); }
    // False for a slot outside 0..7 or without a model name.
    bool SetKartEntry(int i, const char* pcModel, const char* pcKartSkin, const char* pcPilotSkin,
                      int iNumber, int iClass) override;
    NiVec3 GetGridPosition(int i) const override { return m_kKarts.GetGridPosition(i); }
    NiQuat GetGridRotation(int i) const override { return m_kKarts.GetGridRotation(i); }
    NiNode* GetWheelNode(int i, int p) const override;
    void GetWheelOffsets(int i, NiVec3* pkFour) const override;
    const NiVec3* GetShadowPoints(int i) const override;
    void SetUserValue(int i, int32_t iValue) override;
    void SetTranslucent(int i, int iMode) override;
    void SetShadowVisible(int i, bool bOn) override;
    bool IsVisualVisible(int i) const override;
    CKartVisual* GetGhostKart() const override { return m_kKarts.GetGhostVisual(); }
    bool IsKartEnabled(int i) const override { return i >= 0 && i < CKartSet::MAX_KARTS && m_kKarts.IsKartEnabled(i); }
    void ApplyFrame(int i, const CReplayFrame& kFrame) override;

    // IKartSetHost
    NiNode* GetTrackRoot() override;
    std::string GetTrackPath() override;
    IKartTrackSectors* GetTrackSectors() override { return this; }
    uint8_t GetCameraSector() override;
    const std::vector<std::array<float, 2>>& GetKartMapCoordinates() override { return m_kMapCoordinates; }

    // IKartTrackSectors (the scene's track)
    uint8_t FindSector(const NiVec3& kPoint) override;
    bool IsSectorVisible(uint8_t ucFrom, uint8_t ucSector) override;

    // What the render driver and the pilot animation use beyond the scene's interface:
    // the kart set itself (ghost kart, translucency, per-kart switch), the contestant's
    // pilot skin of a slot, and the karts' map coordinates for the light-map shading.
    CKartSet& GetKarts() { return m_kKarts; }
    // Kart i's four shadow corners as the physics writes them every step (null without
    // the kart); the same memory as GetShadowPoints.
    NiVec3* GetShadowQuad(int i) const;
    int GetKartClass(int i) const override;
    // The time trial's ghost kart from entry 0's model, built once per race (later calls
    // answer the same ghost); null when the model cannot be used.
    CKartVisual* CreateGhostKart() override;
    CKartVisual* GetVisual(int i) const { return m_kKarts.GetVisual(i); }
    void SetContestantPilotSkin(int i, const char* pcSkin);
    void SetKartMapCoordinates(std::vector<std::array<float, 2>> kCoordinates) {
        m_kMapCoordinates = std::move(kCoordinates);
    }
    // Whether the last Load built every kart (a missing grid node or an unusable model
    // leaves the race without karts; the reason went to the debug output).
    bool IsLoaded() const override { return m_bLoaded; }
    int32_t GetUserValue(int i) const;

private:
    CRaceScene& m_kScene;
    CKartSet m_kKarts;
    std::array<std::string, CKartSet::MAX_KARTS> m_akContestantSkins;
    std::array<int32_t, CKartSet::MAX_KARTS> m_aiUserValues{};
    std::vector<std::array<float, 2>> m_kMapCoordinates;
    bool m_bLoaded = false;
};

// The kart set a race scene uses, wired to the scene and to the links (any link may be
// absent). The caller hands it to kScene.SetKartSet.
std::unique_ptr<IKartSet> CreateRaceKartSet(CRaceScene& kScene, const KartSceneLinks& kLinks);
