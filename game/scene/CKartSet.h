// CKartSet: the karts of the race as seen on screen: one visual per kart and an optional
// ghost, the start grid read from the track, the models and skins per kart, sector
// visibility every frame, and shading of the karts by the track's light map.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiQuat.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiVec3.h"
#include "game/scene/KartSceneLinks.h"

class CKartVisual;

// The track's sector queries the kart set makes (the track scene).
class IKartTrackSectors {
public:
    static constexpr uint8_t NO_SECTOR = 255;
    virtual ~IKartTrackSectors() = default;
    // The sector holding the point, without making it current; NO_SECTOR when none.
    virtual uint8_t FindSector(const NiVec3& kPoint) = 0;
    // Whether the sector is visible from the camera's sector.
    virtual bool IsSectorVisible(uint8_t ucFrom, uint8_t ucSector) = 0;
};

// What the kart set reads of the race scene and the render driver.
class IKartSetHost {
public:
    virtual ~IKartSetHost() = default;
    // The track's root node: searched for the grid and start nodes, parent of the karts.
    virtual NiNode* GetTrackRoot() = 0;
    // Tracks folder and track file stem; the light map is this path + "_light.nif".
    virtual std::string GetTrackPath() = 0;
    virtual IKartTrackSectors* GetTrackSectors() = 0;
    // The sector of the current camera, NO_SECTOR outside every sector.
    virtual uint8_t GetCameraSector() = 0;
    // The render driver's per-kart map coordinates (u, v in 0..1); empty when none.
    virtual const std::vector<std::array<float, 2>>& GetKartMapCoordinates() = 0;
};

// Model and skins of one kart slot.
struct KartEntry {
    std::string kModel;
    std::string kKartSkin;
    std::string kPilotSkin;
    std::string kContestantPilotSkin;  // the contestant's colour skin of the pilot
    uint8_t ucNumber = 0;              // 0..99
    int32_t iKartClass = 0;
};

class CKartSet {
public:
    static constexpr int MAX_KARTS = 8;
    static constexpr uint32_t MAX_BASE_COLORS = 8192;
    static constexpr int LIGHT_MAP_SIZE = 256;

    CKartSet(IKartSetHost& kHost, const KartSceneLinks& kLinks);
    ~CKartSet();

    // Grid, start nodes, one visual per kart, the light map when shading is on. False with
    // a message when the track lacks a grid node or a kart model is unusable.
    bool Load();
    void Start();
    void Unload();
    void Update(float fTotalTime);

    void SetKartEntry(int iSlot, const char* pcModel, const char* pcKartSkin,
                      const char* pcPilotSkin, int iNumber, int iKartClass,
                      const char* pcContestantPilotSkin = "");
    // The contestant's colour skin of the pilot in that slot (kept with the entry).
    void SetContestantPilotSkin(int iSlot, const char* pcSkin);
    void SetViewedKart(int iIndex) { m_iViewedKart = iIndex; }
    int GetViewedKart() const { return m_iViewedKart; }
    void SetExternalView(bool bOn) { m_bExternalView = bOn; }
    void MakeKartsTranslucent();
    // Builds the ghost from entry 0's model; once built, later calls answer the same ghost
    // until Load or Unload.
    CKartVisual* CreateGhostKart();
    void ApplyKartSkins(CKartVisual& kVisual);

    int GetKartCount() const { return m_iKartCount; }
    const KartEntry& GetEntry(int i) const { return m_akEntries[Clamp(i)]; }
    void SetKartCount(int iCount);
    const NiVec3& GetGridPosition(int i) const { return m_akGridPositions[Clamp(i)]; }
    const NiQuat& GetGridRotation(int i) const { return m_akGridRotations[Clamp(i)]; }
    NiNode* GetKartNode(int i) const;
    CKartVisual* GetVisual(int i) const;
    CKartVisual* GetGhostVisual() const { return m_spGhost.get(); }
    NiNode* GetStartPositionNode(int i) const { return m_aspStartNodes[Clamp(i)]; }
    bool IsKartEnabled(int i) const { return m_abEnabled[Clamp(i)]; }
    void SetKartEnabled(int i, bool bOn);

    // Shading.
    const float* GetBaseColors() const { return m_afBaseColors.data(); }
    uint32_t GetBaseColorCount() const { return m_uiBaseColorCount; }
    float SampleLightMap(float fX, float fY) const;
    uint8_t GetLightMapCell(int iColumn, int iRow) const {
        return m_aucLightMap[iRow * LIGHT_MAP_SIZE + iColumn];
    }
    // Reads the light map image; false (and the random bright map) when it is missing or
    // not a 256 x 256 image of 3 bytes per pixel.
    bool ReadLightMap(const std::string& kFile);

private:
    static int Clamp(int i) { return i < 0 ? 0 : (i >= MAX_KARTS ? MAX_KARTS - 1 : i); }
    // Loads the entry's model: answers its top node (which holds the model) and puts its
    // "Scene Root" in rpkRoot; null with a message when the model is unusable.
    NiRef<NiNode> LoadKartModel(const KartEntry& kEntry, const char* pcRootName,
                                const char* pcParentName, NiNode*& rpkRoot);
public:
    // The render driver's per-kart switch: the kart and its shadow shown or not.
    void EnableKart(int i, bool bOn);
private:
    void FillBaseColors();

    IKartSetHost& m_kHost;
    KartSceneLinks m_kLinks;
    std::array<float, MAX_BASE_COLORS> m_afBaseColors{};
    uint32_t m_uiBaseColorCount = 0;
    std::array<std::unique_ptr<CKartVisual>, MAX_KARTS> m_aspVisuals;
    int m_iKartCount = 0;
    int m_iViewedKart = 0;
    std::array<NiRef<NiNode>, MAX_KARTS> m_aspStartNodes;
    IKartTrackSectors* m_pkSectors = nullptr;
    std::array<KartEntry, MAX_KARTS> m_akEntries;
    std::array<bool, MAX_KARTS> m_abEnabled{};
    bool m_bExternalView = true;
    std::vector<uint8_t> m_aucLightMap;
    bool m_bKartShading = false;
    std::unique_ptr<CKartVisual> m_spGhost;
    std::array<NiQuat, MAX_KARTS> m_akGridRotations;
    std::array<NiVec3, MAX_KARTS> m_akGridPositions;
};
