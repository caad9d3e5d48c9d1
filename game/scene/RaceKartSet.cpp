// The kart set joined to the race scene: host queries answered from the scene's track and
// cameras, kart queries forwarded to the kart visuals.
#include "game/scene/RaceKartSet.h"

#include "game/scene/CKartShadows.h"
#include "game/scene/CKartVisual.h"
#include "game/scene/CRaceScene.h"
#include "game/scene/CRenderDevice.h"
#include "game/scene/CTrackScene.h"

namespace {

bool IsSlot(int i) { return i >= 0 && i < CKartSet::MAX_KARTS; }

}  // namespace

CRaceKartSet::CRaceKartSet(CRaceScene& kScene, const KartSceneLinks& kLinks)
    : m_kScene(kScene), m_kKarts(*this, kLinks) {}

CRaceKartSet::~CRaceKartSet() = default;

void CRaceKartSet::Load() { m_bLoaded = m_kKarts.Load(); }

void CRaceKartSet::Start() { m_kKarts.Start(); }

void CRaceKartSet::Unload() {
    m_kKarts.Unload();
    m_bLoaded = false;
}

void CRaceKartSet::Update(float fTotalTime) { m_kKarts.Update(fTotalTime); }

bool CRaceKartSet::SetKartEntry(int i, const char* pcModel, const char* pcKartSkin,
                                const char* pcPilotSkin, int iNumber, int iClass) {
    if (!IsSlot(i) || !pcModel || !*pcModel) return false;
    m_kKarts.SetKartEntry(i, pcModel, pcKartSkin, pcPilotSkin, iNumber, iClass,
                          m_akContestantSkins[i].c_str());
    return true;
}

void CRaceKartSet::SetContestantPilotSkin(int i, const char* pcSkin) {
    if (!IsSlot(i)) return;
    m_akContestantSkins[i] = pcSkin ? pcSkin : "";
    m_kKarts.SetContestantPilotSkin(i, pcSkin);
}

NiNode* CRaceKartSet::GetWheelNode(int i, int p) const {
    CKartVisual* pkVisual = m_kKarts.GetVisual(i);
    return pkVisual ? pkVisual->GetWheel(p) : nullptr;
}

void CRaceKartSet::GetWheelOffsets(int i, NiVec3* pkFour) const {
    if (!pkFour) return;
    CKartVisual* pkVisual = m_kKarts.GetVisual(i);
    for (int e = 0; e < CKartVisual::WHEEL_COUNT; ++e) {
        pkFour[e] = pkVisual ? pkVisual->GetWheelOffset(e) : NiVec3();
    }
}

const NiVec3* CRaceKartSet::GetShadowPoints(int i) const { return GetShadowQuad(i); }

NiVec3* CRaceKartSet::GetShadowQuad(int i) const {
    CKartVisual* pkVisual = m_kKarts.GetVisual(i);
    CKartShadows* pkShadow = pkVisual ? pkVisual->GetShadow() : nullptr;
    return pkShadow ? pkShadow->GetPoints() : nullptr;
}

int CRaceKartSet::GetKartClass(int i) const { return IsSlot(i) ? m_kKarts.GetEntry(i).iKartClass : 0; }

CKartVisual* CRaceKartSet::CreateGhostKart() { return m_kKarts.CreateGhostKart(); }

void CRaceKartSet::SetUserValue(int i, int32_t iValue) {
    if (IsSlot(i)) m_aiUserValues[i] = iValue;
}

int32_t CRaceKartSet::GetUserValue(int i) const { return IsSlot(i) ? m_aiUserValues[i] : 0; }

void CRaceKartSet::SetTranslucent(int i, int iMode) {
    if (CKartVisual* pkVisual = m_kKarts.GetVisual(i)) pkVisual->SetTranslucent(iMode);
}

void CRaceKartSet::SetShadowVisible(int i, bool bOn) {
    CKartVisual* pkVisual = m_kKarts.GetVisual(i);
    if (CKartShadows* pkShadow = pkVisual ? pkVisual->GetShadow() : nullptr) pkShadow->SetVisible(bOn);
}

bool CRaceKartSet::IsVisualVisible(int i) const {
    CKartVisual* pkVisual = m_kKarts.GetVisual(i);
    return pkVisual && pkVisual->IsVisible();
}

void CRaceKartSet::ApplyFrame(int i, const CReplayFrame& kFrame) {
    if (CKartVisual* pkVisual = m_kKarts.GetVisual(i)) pkVisual->ApplyFrame(kFrame);
}

NiNode* CRaceKartSet::GetTrackRoot() {
    // The node the track model was loaded into (as for the sky layers): the grid may lie
    // anywhere in the model, and the karts hang beside the track's own nodes.
    return m_kScene.GetRenderDevice() ? m_kScene.GetRenderDevice()->GetSceneRoot() : nullptr;
}

std::string CRaceKartSet::GetTrackPath() { return m_kScene.GetEnvironment().m_kTrackPath; }

uint8_t CRaceKartSet::GetCameraSector() {
    const int iSector = m_kScene.GetCurrentSector();
    return iSector >= 0 && iSector < NO_SECTOR ? static_cast<uint8_t>(iSector) : NO_SECTOR;
}

uint8_t CRaceKartSet::FindSector(const NiVec3& kPoint) {
    CTrackScene* pkTrack = m_kScene.GetTrack();
    const int iSector = pkTrack ? pkTrack->FindSector(kPoint, false) : NO_SECTOR;
    return iSector >= 0 && iSector < NO_SECTOR ? static_cast<uint8_t>(iSector) : NO_SECTOR;
}

bool CRaceKartSet::IsSectorVisible(uint8_t ucFrom, uint8_t ucSector) {
    CTrackScene* pkTrack = m_kScene.GetTrack();
    return pkTrack && pkTrack->IsSectorVisible(ucFrom, ucSector, true);
}

std::unique_ptr<IKartSet> CreateRaceKartSet(CRaceScene& kScene, const KartSceneLinks& kLinks) {
    return std::make_unique<CRaceKartSet>(kScene, kLinks);
}
