// Kart set: start grid, kart models with their skins and numbers, per-frame sector
// visibility, light-map shading and the ghost kart.
#include "game/scene/CKartSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/NiRawImageData.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiGeometry.h"
#include "engine/geometry/NiGeometryData.h"
#include "game/scene/CKartShadows.h"
#include "game/scene/CKartVisual.h"
#include "game/scene/KartNodeTools.h"
#include "game/scene/KartTextureNames.h"
#include "game/shell/LoadFailures.h"
#include "game/scene/SceneGraphHelpers.h"
#include "game/shell/CRenderSettings.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

namespace {

constexpr float GRID_LIFT = 0.2f;
constexpr float INV_255 = 0.003921569f;

void Report(const char* pcFormat, const char* pcText, int iValue) {
    char acLine[512];
    std::snprintf(acLine, sizeof(acLine), pcFormat, pcText, iValue);
    OutputDebugStringA(acLine);
}

// A skin that could not be loaded leaves the model's own texture.
void ReplaceUses(NiNode* pkRoot, const char* pcOld, NiImage* pkImage) {
    TextureUseList kUses;
    CollectTextureUses(pkRoot, pcOld, kUses);
    ReplaceTextureImages(kUses, pkImage);
}

}  // namespace

CKartSet::CKartSet(IKartSetHost& kHost, const KartSceneLinks& kLinks)
    : m_kHost(kHost), m_kLinks(kLinks), m_aucLightMap(LIGHT_MAP_SIZE * LIGHT_MAP_SIZE, 255) {}

CKartSet::~CKartSet() { Unload(); }

void CKartSet::SetKartEntry(int iSlot, const char* pcModel, const char* pcKartSkin,
                            const char* pcPilotSkin, int iNumber, int iKartClass,
                            const char* pcContestantPilotSkin) {
    if (iSlot < 0 || iSlot >= MAX_KARTS) return;
    KartEntry& kEntry = m_akEntries[iSlot];
    kEntry.kModel = pcModel ? pcModel : "";
    kEntry.kKartSkin = pcKartSkin ? pcKartSkin : "";
    kEntry.kPilotSkin = pcPilotSkin ? pcPilotSkin : "";
    kEntry.kContestantPilotSkin = pcContestantPilotSkin ? pcContestantPilotSkin : "";
    kEntry.ucNumber = static_cast<uint8_t>(std::clamp(iNumber, 0, 99));
    kEntry.iKartClass = std::clamp(iKartClass, 0, 2);
}

void CKartSet::SetContestantPilotSkin(int iSlot, const char* pcSkin) {
    if (iSlot >= 0 && iSlot < MAX_KARTS) m_akEntries[iSlot].kContestantPilotSkin = pcSkin ? pcSkin : "";
}

void CKartSet::SetKartCount(int iCount) { m_iKartCount = std::clamp(iCount, 0, MAX_KARTS); }

NiNode* CKartSet::GetKartNode(int i) const {
    CKartVisual* pkVisual = GetVisual(i);
    return pkVisual ? pkVisual->GetKartRoot() : nullptr;
}

CKartVisual* CKartSet::GetVisual(int i) const {
    return i >= 0 && i < MAX_KARTS ? m_aspVisuals[i].get() : nullptr;
}

void CKartSet::SetKartEnabled(int i, bool bOn) {
    if (i >= 0 && i < MAX_KARTS) m_abEnabled[i] = bOn;
}

bool CKartSet::Load() {
    m_iViewedKart = 0;
    m_bExternalView = true;
    m_spGhost.reset();
    m_bKartShading = m_kLinks.pkSettings && m_kLinks.pkSettings->m_bKartShading;
    NiNode* pkTrack = m_kHost.GetTrackRoot();
    if (!pkTrack) {
        OutputDebugStringA("Kart set: the race has no track\n");
        return false;
    }
    // The grid: eight nodes "start01".."start08", taken out of the track.
    for (int n = 1; n <= MAX_KARTS; ++n) {
        char acName[sizeof("start0-2147483648")];  // any int fits
        std::snprintf(acName, sizeof(acName), "start0%i", n);
        NiAVObject* pkStart = kartnodes::Find(pkTrack, acName);
        if (!pkStart) {
            Report("Kart set: the track has no grid node \"%s\" (%d grid nodes needed)\n", acName,
                   MAX_KARTS);
            return false;
        }
        m_akGridRotations[n - 1].FromRotation(pkStart->m_localRotate);
        m_akGridPositions[n - 1] = pkStart->m_localTranslate + NiVec3(0, GRID_LIFT, 0);
        kartnodes::Detach(pkStart);
    }
    for (auto& spVisual : m_aspVisuals) spVisual.reset();
    for (auto& spNode : m_aspStartNodes) spNode = nullptr;
    if (m_bKartShading) ReadLightMap(m_kHost.GetTrackPath() + "_light.nif");
    m_pkSectors = m_kHost.GetTrackSectors();
    for (int n = 1; n <= MAX_KARTS; ++n) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "position depart %02d", n);
        NiAVObject* pkNode = kartnodes::Find(pkTrack, acName);
        if (!pkNode) break;
        if (auto* pkStartNode = dynamic_cast<NiNode*>(pkNode)) {
            m_aspStartNodes[n - 1] = pkStartNode;
            pkStartNode->UpdateSubtree(0.0f);
        }
    }
    for (int i = 0; i < m_iKartCount; ++i) {
        char acRoot[32];
        char acParent[40];
        std::snprintf(acRoot, sizeof(acRoot), "KartMesh #%d", i);
        std::snprintf(acParent, sizeof(acParent), "Parent KartMesh #%d", i);
        NiNode* pkRoot = nullptr;
        NiRef<NiNode> spParent = LoadKartModel(m_akEntries[i], acRoot, acParent, pkRoot);
        if (!spParent) return false;
        // The kart's shadow texture follows the race's kart class, which comes with the entry.
        KartSceneLinks kKartLinks = m_kLinks;
        kKartLinks.iKartClass = m_akEntries[i].iKartClass;
        auto spVisual = std::make_unique<CKartVisual>(this, i, pkRoot, kKartLinks);
        if (!spVisual->IsValid()) {
            ReportLoadFailure(m_akEntries[i].kModel, "the kart model lacks the parts a kart needs");
            return false;
        }
        ApplyKartSkins(*spVisual);
        pkTrack->InsertChild(spParent);
        pkRoot->m_localTranslate = m_akGridPositions[0];
        m_aspVisuals[i] = std::move(spVisual);
    }
    return true;
}

NiRef<NiNode> CKartSet::LoadKartModel(const KartEntry& kEntry, const char* pcRootName,
                                      const char* pcParentName, NiNode*& rpkRoot) {
    rpkRoot = nullptr;
    NiStream kStream;
    if (kEntry.kModel.empty() || !kStream.LoadFile(kEntry.kModel.c_str())) {
        ReportLoadFailure(kEntry.kModel.empty() ? "(no kart model)" : kEntry.kModel,
                          "the kart model cannot be read");
        return nullptr;
    }
    NiNode* pkRoot = nullptr;
    for (uint32_t i = 0; i < kStream.GetTopLevelCount() && !pkRoot; ++i) {
        pkRoot = kartnodes::FindNode(dynamic_cast<NiAVObject*>(kStream.TopLevelObject(i)),
                                     "Scene Root");
    }
    NiNode* pkParent = pkRoot ? pkRoot->GetParent() : nullptr;
    if (!pkParent) {
        ReportLoadFailure(kEntry.kModel, "the kart model has no \"Scene Root\" under a top node");
        return nullptr;
    }
    for (const char* pcName : {"Camera01", "Camera01.Target"}) {
        if (NiAVObject* pkCamera = kartnodes::Find(pkParent, pcName)) kartnodes::Detach(pkCamera);
    }
    pkParent->UpdateSubtree(0.0f);
    pkRoot->AssignName(pcRootName);
    pkParent->AssignName(pcParentName);
    rpkRoot = pkRoot;
    return pkParent;
}

void CKartSet::EnableKart(int i, bool bOn) {
    SetKartEnabled(i, bOn);
    if (CKartVisual* pkVisual = GetVisual(i); pkVisual && pkVisual->GetShadow()) {
        pkVisual->GetShadow()->SetEnabled(bOn);
    }
}

void CKartSet::Start() {
    for (int i = 0; i < m_iKartCount; ++i) {
        if (!m_aspVisuals[i]) continue;
        m_aspVisuals[i]->SetupLights();
        m_aspVisuals[i]->Reset();
    }
    m_abEnabled.fill(true);
    if (m_bKartShading) FillBaseColors();
}

void CKartSet::Unload() {
    for (auto& spVisual : m_aspVisuals) spVisual.reset();
    m_spGhost.reset();
    m_iKartCount = 0;
}

void CKartSet::FillBaseColors() {
    m_uiBaseColorCount = 0;
    CKartVisual* pkFirst = m_aspVisuals[0].get();
    if (!pkFirst) return;
    // Kart 0's vertex colours in the order the shading walk visits them; a model with
    // more colours than the table keeps its further colours unshaded.
    kartnodes::ForEachObject(pkFirst->GetParentNode(), [&](NiAVObject* pkObject) {
        auto* pkGeometry = dynamic_cast<NiGeometry*>(pkObject);
        NiGeometryData* pkData = pkGeometry ? pkGeometry->ModelData() : nullptr;
        if (!pkData || !pkData->GetColors()) return;
        for (uint16_t i = 0; i < pkData->GetVertexCount(); ++i) {
            if (m_uiBaseColorCount >= MAX_BASE_COLORS) return;
            m_afBaseColors[m_uiBaseColorCount++] = pkData->GetColors()[i].r;
        }
    });
}

bool CKartSet::ReadLightMap(const std::string& kFile) {
    NiStream kStream;
    const NiRawImageData* pkImage = nullptr;
    if (kStream.LoadFile(kFile.c_str()) && kStream.GetTopLevelCount() == 1) {
        pkImage = dynamic_cast<const NiRawImageData*>(kStream.TopLevelObject(0));
    }
    // Only a 256 x 256 image of 3-byte pixels is a light map; anything else would be read
    // out of its bounds.
    const bool bUsable = pkImage && pkImage->GetFormat() == NiRawImageData::FORMAT_RGB &&
                         pkImage->GetWidth() == LIGHT_MAP_SIZE &&
                         pkImage->GetHeight() == LIGHT_MAP_SIZE && pkImage->GetPixels() &&
                         pkImage->GetPixelStride() == 3 &&
                         pkImage->GetRowStride() >= 3 * LIGHT_MAP_SIZE;
    if (!bUsable) {
        if (pkImage) Report("Kart set: light map \"%s\" is not a 256 x 256 RGB image%.0d\n", kFile.c_str(), 0);
        for (uint8_t& rucCell : m_aucLightMap) rucCell = static_cast<uint8_t>(255 - CrtRand() % 40);
        return false;
    }
    for (int r = 0; r < LIGHT_MAP_SIZE; ++r) {
        const uint8_t* pucRow = pkImage->GetPixels() + static_cast<size_t>(r) * pkImage->GetRowStride();
        for (int c = 0; c < LIGHT_MAP_SIZE; ++c) m_aucLightMap[r * LIGHT_MAP_SIZE + c] = pucRow[3 * c];
    }
    return true;
}

float CKartSet::SampleLightMap(float fX, float fY) const {
    const float fXi = std::floor(fX + 0.5f);
    const float fYi = std::floor(fY + 0.5f);
    const float fx = fX - fXi + 0.5f;
    const float fy = fY - fYi + 0.5f;
    auto Index = [](float f) { return f <= 0.0f ? 0 : std::min(static_cast<int>(f), LIGHT_MAP_SIZE - 1); };
    auto M = [&](float c, float r) { return GetLightMapCell(Index(c), Index(r)) * INV_255; };
    const float a = M(fXi - 1, fYi - 1), b = M(fXi, fYi - 1);
    const float c = M(fXi - 1, fYi), d = M(fXi, fYi);
    return (1 - fy) * ((1 - fx) * a + fx * b) + fy * ((1 - fx) * c + fx * d);
}

void CKartSet::Update(float fTotalTime) {
    const uint8_t ucCamera = m_kHost.GetCameraSector();
    for (int i = 0; i < m_iKartCount; ++i) {
        CKartVisual* pkVisual = m_aspVisuals[i].get();
        if (!pkVisual) continue;
        bool bVisible;
        if (i == m_iViewedKart) {
            // The viewed kart is never culled by sectors.
            bVisible = m_bExternalView && m_abEnabled[i];
        } else if (!m_pkSectors) {
            bVisible = m_abEnabled[i];
        } else {
            const uint8_t ucSector = m_pkSectors->FindSector(pkVisual->GetKartRoot()->m_localTranslate);
            if (ucSector == IKartTrackSectors::NO_SECTOR) bVisible = false;
            else if (ucCamera == IKartTrackSectors::NO_SECTOR) bVisible = pkVisual->IsVisible();
            else bVisible = m_abEnabled[i] && m_pkSectors->IsSectorVisible(ucCamera, ucSector);
        }
        pkVisual->SetVisible(bVisible);
    }
    const auto& kCoordinates = m_kHost.GetKartMapCoordinates();
    for (int i = 0; i < m_iKartCount; ++i) {
        CKartVisual* pkVisual = m_aspVisuals[i].get();
        if (!pkVisual) continue;
        pkVisual->Update(fTotalTime);
        if (pkVisual->IsVisible() && m_bKartShading && static_cast<size_t>(i) < kCoordinates.size()) {
            const auto& kUv = kCoordinates[i];
            pkVisual->SetShade(SampleLightMap(kUv[0] * LIGHT_MAP_SIZE, kUv[1] * LIGHT_MAP_SIZE));
        }
    }
    if (m_spGhost) m_spGhost->Update(fTotalTime);
}

void CKartSet::MakeKartsTranslucent() {
    for (auto& spVisual : m_aspVisuals) {
        if (spVisual) spVisual->EnableTranslucency();
    }
}

CKartVisual* CKartSet::CreateGhostKart() {
    // A second ghost would leave the first one's model standing in the track.
    if (m_spGhost) return m_spGhost.get();
    NiNode* pkTrack = m_kHost.GetTrackRoot();
    NiNode* pkRoot = nullptr;
    NiRef<NiNode> spParent =
        pkTrack ? LoadKartModel(m_akEntries[0], "KartGhostMesh", "Parent KartGhostMesh", pkRoot)
                : NiRef<NiNode>();
    if (!spParent) return nullptr;
    auto spGhost = std::make_unique<CKartVisual>(this, CKartVisual::GHOST, pkRoot, m_kLinks);
    if (!spGhost->IsValid()) return nullptr;
    ApplyKartSkins(*spGhost);
    pkTrack->InsertChild(spParent);
    m_spGhost = std::move(spGhost);
    return m_spGhost.get();
}

void CKartSet::ApplyKartSkins(CKartVisual& kVisual) {
    if (!m_kLinks.pkTextures) return;
    const int iSlot = std::max(kVisual.GetKartIndex(), 0);
    const KartEntry& kEntry = m_akEntries[iSlot];
    const int iClass = std::clamp(kEntry.iKartClass, 0, 2);
    NiNode* pkRoot = kVisual.GetKartRoot();
    NiNode* pkPilot = kVisual.GetPilotNode();
    IKartTextureCache& kCache = *m_kLinks.pkTextures;
    // A skin that cannot be read leaves the model's own texture, and is reported.
    auto Skin = [&](const std::string& kFile) {
        NiImage* pkImage = kCache.GetTexture(kFile.c_str());
        if (!pkImage && !kFile.empty()) ReportLoadFailure(kFile, "the skin cannot be read");
        return pkImage;
    };
    NiImage* pkContestantSkin = Skin(kEntry.kContestantPilotSkin);
    ReplaceUses(pkPilot, KART_CLASS_SKINS[iClass], pkContestantSkin);
    ReplaceUses(pkRoot, KART_CLASS_SKINS[iClass], Skin(kEntry.kKartSkin));
    if (iClass == 2) ReplaceUses(pkRoot, KART_SEAT_SKIN, pkContestantSkin);
    ReplaceUses(pkPilot, KART_PILOT_SKINS[iClass], Skin(kEntry.kPilotSkin));
    // The racing number: the tens digit on its plate, then the units digit on its own.
    ReplaceUses(pkRoot, KART_TENS_PLATE, Skin(KartDigitTexture(kEntry.ucNumber / 10)));
    ReplaceUses(pkRoot, KART_UNITS_PLATE, Skin(KartDigitTexture(kEntry.ucNumber % 10)));
    pkRoot->RefreshPropertyState();
}
