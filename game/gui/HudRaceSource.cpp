// The HUD's race source: the one installed, the source of no race, and the source over
// the live game objects and drivers.
#include "game/gui/HudRaceSource.h"

#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/race/CPhysicsDriver.h"
#include "game/scene/PilotAnimator.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/IGameContext.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/RaceListeners.h"

namespace {

// Answers as if no race were loaded.
class CNoRaceSource : public IHudRaceSource {
public:
    int GetKartCount() const override { return 0; }
    int KartOfSlot(int) const override { return -1; }
    const CReplayFrame* GetKartFrame(int) const override { return nullptr; }
    std::string GetPilotName(int) const override { return {}; }
    NiRgba GetPilotColour(int) const override { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    int GetEndStatus(int) const override { return 0; }
    int GetRaceOrderEntry(int) const override { return -1; }
    int GetLapsInRace() const override { return 0; }
    int GetKartCategory() const override { return 0; }
    std::string GetTrackStem() const override { return {}; }
    bool IsGameType(int) const override { return false; }
    int GetSeriesKind() const override { return 0; }
    bool IsReplayAllowed() const override { return false; }
    float GetRaceClock() const override { return 0.0f; }
    float GetBestLapTime(int) const override { return ILapTable::NO_LAP; }
    float GetLastLapTime(int) const override { return 0.0f; }
    float GetFinishTime(int) const override { return 0.0f; }
    int GetWatchedKart() const override { return 0; }
    bool IsPaused() const override { return false; }
    bool IsReplayView() const override { return false; }
    bool GetGhostPosition(float&, float&) const override { return false; }
    float GetRpmScale() const override { return 0.0f; }
    void PlayFinishAnimation(int, int) override {}
};

IHudRaceSource*& Installed()
{
    static IHudRaceSource* s_pkSource = nullptr;
    return s_pkSource;
}

CDriverSet* Drivers()
{
    IGameContext* pkContext = GetGameContext();
    return pkContext ? pkContext->GetDriverSet() : nullptr;
}

CRenderDriver* RenderDriver()
{
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetRenderDriver() : nullptr;
}

CircuitInstance* CurrentCircuit()
{
    CRaceGame* pkGame = GetPublishedRaceGame();
    return pkGame ? pkGame->GetCurrentCircuit() : nullptr;
}

}  // namespace

IHudRaceSource* GetHudRaceSource()
{
    static CNoRaceSource s_kNoRace;
    return Installed() ? Installed() : &s_kNoRace;
}

void SetHudRaceSource(IHudRaceSource* pkSource)
{
    Installed() = pkSource;
}

int CHudGameSource::GetKartCount() const
{
    CRaceGame* pkGame = GetPublishedRaceGame();
    return pkGame ? pkGame->GetContestantCount() : 0;
}

int CHudGameSource::KartOfSlot(int iSlot) const
{
    CRaceGame* pkGame = GetPublishedRaceGame();
    return pkGame && iSlot >= 0 && iSlot < pkGame->GetContestantCount() ? pkGame->KartOfSlot(iSlot) : -1;
}

const CReplayFrame* CHudGameSource::GetKartFrame(int iSlot) const
{
    CRaceContestant* pkContestant = GetRaceContestant(iSlot);
    return pkContestant ? &pkContestant->m_kFrame : nullptr;
}

std::string CHudGameSource::GetPilotName(int iSlot) const
{
    CRaceContestant* pkContestant = GetRaceContestant(iSlot);
    return pkContestant ? pkContestant->m_kPilot.Name : std::string();
}

NiRgba CHudGameSource::GetPilotColour(int iSlot) const
{
    RgbaColour kColour;
    if (CRaceContestant* pkContestant = GetRaceContestant(iSlot))
        pkContestant->m_kPilot.GetColourRgb(kColour, GetKartCategory());
    return {kColour.r, kColour.g, kColour.b, 1.0f};
}

int CHudGameSource::GetEndStatus(int iSlot) const
{
    CRaceContestant* pkContestant = GetRaceContestant(iSlot);
    const KartRecord* pkRecord = pkContestant ? pkContestant->GetKartRecord() : nullptr;
    return pkRecord ? pkRecord->Activity : 0;
}

int CHudGameSource::GetRaceOrderEntry(int iPlace) const
{
    CRaceGame* pkGame = GetPublishedRaceGame();
    CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
    if (!pkDescription || iPlace < 0 || iPlace >= MAX_KARTS)
        return -1;
    const int iKart = pkDescription->Ranking[iPlace];
    return iKart < MAX_KARTS ? iKart : -1;
}

int CHudGameSource::GetLapsInRace() const
{
    CircuitInstance* pkCircuit = CurrentCircuit();
    return pkCircuit ? pkCircuit->Laps : 0;
}

int CHudGameSource::GetKartCategory() const
{
    CircuitInstance* pkCircuit = CurrentCircuit();
    return pkCircuit ? pkCircuit->KartCategory : 0;
}

std::string CHudGameSource::GetTrackStem() const
{
    CircuitInstance* pkCircuit = CurrentCircuit();
    CTrackInfo* pkTrack = pkCircuit ? pkCircuit->GetTrackInfo() : nullptr;
    if (!pkTrack)
        return {};
    return pkCircuit->LongTrack ? pkTrack->LongStem : pkTrack->ShortStem;
}

bool CHudGameSource::IsGameType(int iCode) const
{
    CRaceGame* pkGame = GetPublishedRaceGame();
    return pkGame && pkGame->IsGameType(iCode);
}

int CHudGameSource::GetSeriesKind() const
{
    CGameType* pkType = GetCurrentGameType();
    return pkType ? pkType->GetSeriesKind() : 0;
}

bool CHudGameSource::IsReplayAllowed() const
{
    IRaceEvents* pkEvents = GetRaceEvents();
    return pkEvents && pkEvents->IsReplayAllowed();
}

float CHudGameSource::GetRaceClock() const
{
    CRaceGame* pkGame = GetPublishedRaceGame();
    return pkGame ? pkGame->m_fRaceClock : 0.0f;
}

float CHudGameSource::GetBestLapTime(int iKartNumber) const
{
    ILapTable* pkTable = GetLapTable();
    return pkTable ? pkTable->GetBestLapTime(iKartNumber) : ILapTable::NO_LAP;
}

float CHudGameSource::GetLastLapTime(int iKartNumber) const
{
    ILapTable* pkTable = GetLapTable();
    return pkTable ? pkTable->GetLastLapTime(iKartNumber) : 0.0f;
}

float CHudGameSource::GetFinishTime(int iKartNumber) const
{
    ILapTable* pkTable = GetLapTable();
    return pkTable ? pkTable->GetFinishTime(iKartNumber) : 0.0f;
}

int CHudGameSource::GetWatchedKart() const
{
    CRenderDriver* pkRender = RenderDriver();
    return pkRender ? pkRender->GetFollowedKart() : 0;
}

bool CHudGameSource::IsPaused() const
{
    CRenderDriver* pkRender = RenderDriver();
    return pkRender && pkRender->IsPaused();
}

bool CHudGameSource::IsReplayView() const
{
    CRenderDriver* pkRender = RenderDriver();
    return pkRender && pkRender->IsReplayView();
}

bool CHudGameSource::GetGhostPosition(float& rfX, float& rfZ) const
{
    CRenderDriver* pkRender = RenderDriver();
    return pkRender && pkRender->GetGhostKartPosition(rfX, rfZ);
}

float CHudGameSource::GetRpmScale() const
{
    CDriverSet* pkSet = Drivers();
    auto* pkPhysics = pkSet ? dynamic_cast<CPhysicsDriver*>(pkSet->Get(CDriverSet::PHYSICS)) : nullptr;
    return pkPhysics ? pkPhysics->GetRpmScale() : 0.0f;
}

void CHudGameSource::PlayFinishAnimation(int iSlot, int iPlace)
{
    CDriverSet* pkSet = Drivers();
    auto* pkPilots = pkSet ? dynamic_cast<PilotAnimator*>(pkSet->Get(CDriverSet::PILOT)) : nullptr;
    if (!pkPilots)
        return;
    switch (iPlace) {
    case FINISH_FIRST: pkPilots->PlayFinishFirst(iSlot); break;
    case FINISH_SECOND: pkPilots->PlayFinishSecond(iSlot); break;
    case FINISH_THIRD: pkPilots->PlayFinishThird(iSlot); break;
    default: pkPilots->PlayFinishOther(iSlot); break;
    }
}
