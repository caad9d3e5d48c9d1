// The AI driver: race set-up, the per-frame AI step and the watch over the local player.
// The race order, penalties and results are in CAIDriverRaceOrder.cpp.
#include "game/race/CAIDriver.h"

#include "engine/core/NiNode.h"
#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CNetRaceResults.h"
#include "game/race/CPhysicsDriver.h"
#include "game/race/FlatDistance.h"
#include "game/shell/CDriverLinker.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/IGameContext.h"
#include "game/shell/IRaceEvents.h"
#include "platform/win32/Win32Debug.h"

#include <algorithm>
#include <cmath>

namespace {

CAIDriver* g_pkCurrent = nullptr;

// The factor pairs of the main menu's race for slots 0, 1 and 2 (the others get 1, 1).
constexpr float MENU_FACTORS[3][2] = {{1.0f, 1.0f}, {1.0f, 0.8f}, {0.5f, 0.6f}};

}  // namespace

CAIDriver::CAIDriver() : CDriver("CAIDriver")
{
    g_pkCurrent = this;
}

CAIDriver::~CAIDriver()
{
    Stop();
    if (g_pkCurrent == this)
        g_pkCurrent = nullptr;
}

CAIDriver* CAIDriver::GetCurrent()
{
    return g_pkCurrent;
}

void CAIDriver::SetKartMetrics(const NiVec3& kBox, float fMaxSpeed)
{
    m_kMetricsBox = kBox;
    m_fMetricsMaxSpeed = fMaxSpeed;
}

bool CAIDriver::Start()
{
    g_pkCurrent = this;
    m_fPlayerStuck = 0.0f;
    m_fWrongWayTimer = 0.0f;
    m_fWrongWayDistance = 0.0f;
    m_pkLine = &CRacingLine::GetInstance();
    SetLapTable(m_pkLine);
    return true;
}

int CAIDriver::GetGameType() const
{
    CRaceGame* pkGame = GetPublishedRaceGame();
    return pkGame && pkGame->GetDescription() ? pkGame->GetDescription()->GameType : GAME_NONE;
}

int CAIDriver::GetFlagState() const
{
    CRenderDriver* pkRender = m_pkLinker ? m_pkLinker->GetDrivers().GetRenderDriver() : nullptr;
    return pkRender && pkRender->HasHud() ? pkRender->GetFlagState() : 0;
}

void CAIDriver::SendStatus(int iSlot, int iCode)
{
    if (m_pkLinker)
        m_pkLinker->OnKartStatus(iSlot, iCode);
}

int CAIDriver::SlotOf(const CRaceContestant* pkContestant) const
{
    return m_pkLine ? m_pkLine->SlotOfKart(GetKartNumber(pkContestant)) : -1;
}

bool CAIDriver::Load()
{
    if (!m_pkLine)
        Start();
    CRaceGame* pkGame = GetPublishedRaceGame();
    const CDriverSet* pkDrivers = m_pkLinker ? &m_pkLinker->GetDrivers() : nullptr;
    auto* pkPhysics = pkDrivers ? dynamic_cast<CPhysicsDriver*>(pkDrivers->Get(CDriverSet::PHYSICS)) : nullptr;
    CRenderDriver* pkRender = pkDrivers ? pkDrivers->GetRenderDriver() : nullptr;

    CRacingLineSetup kSetup;
    kSetup.m_pkLinker = m_pkLinker;
    kSetup.m_iNetworkRole = m_pkLinker ? m_pkLinker->GetNetworkRole() : 0;
    kSetup.m_iGameType = GetGameType();
    kSetup.m_bReadTables = m_bUseTables;
    if (pkGame) {
        for (int i = 0; i < pkGame->GetContestantCount(); ++i)
            kSetup.m_kContestants.push_back(pkGame->GetContestant(i));
        if (CircuitInstance* pkCircuit = pkGame->GetCurrentCircuit()) {
            kSetup.m_iKartCategory = pkCircuit->KartCategory;
            kSetup.m_iLaps = pkCircuit->Laps;
            kSetup.m_iTrackIndex = pkCircuit->TrackIndex;
            kSetup.m_bLongLayout = pkCircuit->LongTrack != 0;
            std::string kFolder = m_kTracksFolder;
            if (!m_bTracksFolder)
                if (IGameContext* pkContext = GetGameContext())
                    kFolder = pkContext->GetTracksFolder();
            kSetup.m_kTableStem = kFolder + pkCircuit->GetTrackFileName();
        }
        if (pkGame->GetDescription())
            kSetup.m_pucClassification = pkGame->GetDescription()->Ranking;
    }
    kSetup.m_kKartBox = m_kMetricsBox;
    kSetup.m_fKartMaxSpeed = m_fMetricsMaxSpeed;
    if (CKartPhysics* pkKart0 = pkPhysics ? pkPhysics->GetKart(0) : nullptr) {
        kSetup.m_kKartBox = pkKart0->GetBoxSize();
        kSetup.m_fKartMaxSpeed = pkKart0->GetMaxSpeed();
    }
    kSetup.m_pkSceneRoot = m_pkSceneRoot;
    if (!kSetup.m_pkSceneRoot && pkRender)
        kSetup.m_pkSceneRoot = pkRender->GetSceneRoot();
    if (pkPhysics) {
        const CTrackCollision& kTrack = pkPhysics->GetTrack();
        m_akBorders[0].insert(m_akBorders[0].end(), kTrack.GetInnerBorder().begin(), kTrack.GetInnerBorder().end());
        m_akBorders[1].insert(m_akBorders[1].end(), kTrack.GetOuterBorder().begin(), kTrack.GetOuterBorder().end());
    }

    // 1-2: the line, the kart box.
    bool bLine = m_pkLine->Load(kSetup);
    // Every table is indexed by kart number: a race whose numbers are not 0-7 and apart
    // gets no computer pilots.
    bool abSeen[MAX_KARTS] = {};
    for (CRaceContestant* pk : kSetup.m_kContestants) {
        const int k = pk ? pk->m_kPilot.PlayerId : -1;
        if (k < 0 || k >= MAX_KARTS || abSeen[k]) {
            if (bLine)
                OutputDebugStringA("LOAD ERROR: the race's kart numbers are not 0-7 and apart; computer pilots are off\n");
            bLine = false;
            m_pkLine->Unload();
            break;
        }
        abSeen[k] = true;
    }
    m_kKartBox = m_pkLine->m_kKartBox;
    // 3: no local player yet.
    m_pkPlayer = nullptr;
    m_pkPlayerFollower.reset();
    m_bWrongWayShown = false;
    m_kRaceKarts = kSetup.m_kContestants;
    if (bLine) {
        // 4-5.
        CreatePilots();
        m_pkLine->m_pkLocalPlayer = m_pkPlayer;
        // 6.
        m_bPlayerPassed = m_bPassedBy = false;
        m_aiWallHits.fill(0);
        m_afLastWallContact.fill(-1e9f);
        for (int i = 0; i < static_cast<int>(m_kRaceKarts.size()); ++i) {
            m_afLastJudgement[size_t(i)] = 0.0f;
            const size_t k = size_t(GetKartNumber(m_kRaceKarts[size_t(i)]));
            m_afRaceProgress[k] = m_afBestProgress[k] = m_afLapProgress[k] = CRacingLine::NO_PROGRESS;
            m_abLapped[k] = false;
            m_akSpare[k].Init(m_kRaceKarts, i, m_pkLinker);
        }
        for (int i = 0; i < static_cast<int>(m_kRaceKarts.size()); ++i)
            m_pkLine->m_aucCurrentOrder[i] = m_pkLine->m_aucPreviousOrder[i] =
                static_cast<std::uint8_t>(GetKartNumber(m_kRaceKarts[size_t(i)]));
    }
    // 7: the back-on-line key.
    if (IInputControl* pkInput = pkDrivers ? pkDrivers->GetInput() : nullptr) {
        pkInput->AddListener(this, InputEvent::KIND_ALL);
        m_bListening = true;
    }
    // 8: the borders.
    if (bLine) {
        m_pkLine->SetBorders(m_akBorders[0], m_akBorders[1]);
        m_pkLine->ComputeBorderDistances();
    }
    m_akBorders[0].clear();
    m_akBorders[1].clear();
    // The physics puts a kart whose frame goes wrong back onto the line through its follower.
    if (pkPhysics && bLine) {
        pkPhysics->SetResetOntoLine([this](int iSlot) {
            CRacingLine::KartEntry* pkEntry = m_pkLine ? m_pkLine->GetKartEntry(iSlot) : nullptr;
            return pkEntry && pkEntry->pkFollower && pkEntry->pkFollower->ResetOntoLine();
        });
        pkPhysics->SetRaceRunning(true);
    }
    m_bLoaded = true;
    return true;
}

void CAIDriver::CreatePilots()
{
    const int iType = GetGameType();
    // The main menu's race and the batch run race without the player at the controls:
    // every kart, the player's too, gets a computer pilot.
    const bool bAllComputer = iType == GAME_TYPE_MAIN_MENU || iType == GAME_TYPE_BATCH;
    for (int i = 0; i < static_cast<int>(m_kRaceKarts.size()); ++i) {
        CRaceContestant* pk = m_kRaceKarts[size_t(i)];
        CRacingLine::KartEntry* pkEntry = m_pkLine->GetKartEntry(i);
        if (bAllComputer || pk->m_iRole == ROLE_COMPUTER) {
            if (iType == GAME_TYPE_MAIN_MENU) {
                pk->SetKartFactor1(i < 3 ? MENU_FACTORS[i][0] : 1.0f);
                pk->SetKartFactor2(i < 3 ? MENU_FACTORS[i][1] : 1.0f);
            }
            auto pkSlot = std::make_unique<PilotSlot>();
            pkSlot->pkContestant = pk;
            pkSlot->kController.Init(m_kRaceKarts, i, m_pkLinker);
            if (pkEntry)
                pkEntry->pkFollower = &pkSlot->kController.GetPilot().GetFollower();
            m_kPilots.push_back(std::move(pkSlot));
        } else if (pk->m_iRole == ROLE_REMOTE) {
            auto pkRemote = std::make_unique<RemoteFollower>();
            pkRemote->pkContestant = pk;
            pkRemote->kFollower.Init(pk, m_pkLinker);
            if (pkEntry)
                pkEntry->pkFollower = &pkRemote->kFollower;
            m_kRemotes.push_back(std::move(pkRemote));
        } else {
            m_pkPlayer = pk;
            m_pkPlayerFollower = std::make_unique<CTrackFollower>();
            m_pkPlayerFollower->Init(pk, m_pkLinker);
            if (pkEntry)
                pkEntry->pkFollower = m_pkPlayerFollower.get();
        }
    }
}

void CAIDriver::Stop()
{
    if (m_bListening && m_pkLinker)
        if (IInputControl* pkInput = m_pkLinker->GetDrivers().GetInput())
            pkInput->RemoveListener(this);
    m_bListening = false;
    for (CAIKartController& k : m_akSpare)
        k.Clear();
    for (auto& pk : m_kPilots)
        pk->kController.Clear();
    m_kPilots.clear();
    m_kRemotes.clear();
    m_kRaceKarts.clear();
    if (m_pkLine) {
        m_pkLine->Unload();
        if (GetLapTable() == m_pkLine)
            SetLapTable(nullptr);
    }
    m_pkPlayerFollower.reset();
    m_pkPlayer = nullptr;
    if (m_bLoaded && m_pkLinker)
        if (auto* pkPhysics = dynamic_cast<CPhysicsDriver*>(m_pkLinker->GetDrivers().Get(CDriverSet::PHYSICS))) {
            pkPhysics->SetResetOntoLine(nullptr);
            pkPhysics->SetRaceRunning(false);
        }
    m_bLoaded = false;
}

CAIKartController* CAIDriver::GetPilotController(int i)
{
    return i >= 0 && i < GetPilotCount() ? &m_kPilots[size_t(i)]->kController : nullptr;
}

CAIKartController* CAIDriver::FindController(int iSlot)
{
    for (auto& pk : m_kPilots)
        if (pk->kController.GetSlot() == iSlot)
            return &pk->kController;
    if (m_pkLine)
        if (CRacingLine::KartEntry* pkEntry = m_pkLine->GetKartEntry(iSlot))
            return &m_akSpare[size_t(GetKartNumber(pkEntry->pkContestant))];
    return nullptr;
}

int CAIDriver::FindClosestNode(const NiVec3& kPosition)
{
    if (!m_pkPlayerFollower || !m_pkLine || !m_pkLine->HasLine())
        return 0;
    return m_pkLine->FindClosestNode(kPosition);
}

void CAIDriver::StartRace()
{
    CRacingLine::StartRace();
}

void CAIDriver::RecordTopSpeed(const CRaceContestant* pk)
{
    float& fTop = m_pkLine->m_kLapTimes.m_afTopSpeed[GetKartNumber(pk)];
    fTop = std::max(fTop, KartSpeed(pk->m_kFrame));
}

void CAIDriver::RefreshProgress(CTrackFollower& kFollower)
{
    const size_t k = size_t(kFollower.GetKartNumber());
    m_afRaceProgress[k] = kFollower.GetRaceProgress();
    m_afBestProgress[k] = std::max(m_afRaceProgress[k], m_afBestProgress[k]);
    m_afLapProgress[k] = kFollower.GetLapProgress();
}

void CAIDriver::UpdateRace(float fElapsed)
{
    if (!m_bLoaded || !m_pkLine || !m_pkLine->HasLine())
        return;
    CRacingLine& r = *m_pkLine;
    const bool bClient = r.m_iNetworkRole == INetworkLink::ROLE_CLIENT;
    // 1. The local player. A pilot driving for the player is the player's activity, also
    // once the kart has finished and left the track.
    if (m_bPlayerAutopilot)
        if (IRaceEvents* pkEvents = GetRaceEvents())
            pkEvents->ClearFlags();
    if (m_pkPlayer && m_pkPlayerFollower) {
        const size_t k = size_t(GetKartNumber(m_pkPlayer));
        CAIKartController& kSpare = m_akSpare[k];
        if (GetRaceStatus(m_pkPlayer) != RACE_STATUS_RACING) {
            kSpare.GetPilot().GetFollower().UpdateNode();
            kSpare.Step(fElapsed);
        } else {
            if (m_bPlayerAutopilot) {
                kSpare.GetPilot().GetFollower().UpdateNode();
                kSpare.Step(fElapsed);
                r.m_abHardContact[k] = false;
            }
            CheckPlayerSlipstream();
            m_pkPlayerFollower->UpdateNode();
            r.m_abCrossedLine[k] = false;
            m_pkPlayerFollower->UpdateLap();
            if (!bClient && r.m_kLapTimes.m_afFinishTime[k] == 0.0f)
                RecordTopSpeed(m_pkPlayer);
            RefreshProgress(*m_pkPlayerFollower);
            WatchWrongWay(fElapsed);
        }
    }
    // 2. Karts driven from other machines.
    for (auto& pkRemote : m_kRemotes) {
        CRaceContestant* pk = pkRemote->pkContestant;
        const size_t k = size_t(GetKartNumber(pk));
        if (GetRaceStatus(pk) == RACE_STATUS_RACING) {
            pkRemote->kFollower.UpdateNode();
            if (r.m_iNetworkRole == INetworkLink::ROLE_HOST)
                RecordTopSpeed(pk);
            r.m_abCrossedLine[k] = false;
            pkRemote->kFollower.UpdateLap();
            RefreshProgress(pkRemote->kFollower);
        } else {
            m_akSpare[k].GetPilot().GetFollower().UpdateNode();
            m_akSpare[k].Step(fElapsed);
        }
    }
    // 3. Computer karts (only when the race is not networked).
    if (r.m_iNetworkRole == INetworkLink::ROLE_NONE) {
        for (auto& pkSlot : m_kPilots) {
            CTrackFollower& kFollower = pkSlot->kController.GetPilot().GetFollower();
            kFollower.UpdateNode();
            pkSlot->kController.Step(fElapsed);
            CRaceContestant* pk = pkSlot->pkContestant;
            if (GetRaceStatus(pk) == RACE_STATUS_RACING) {
                const size_t k = size_t(GetKartNumber(pk));
                r.m_abCrossedLine[k] = false;
                kFollower.UpdateLap();
                RecordTopSpeed(pk);
                r.m_abHardContact[k] = false;
                RefreshProgress(kFollower);
                CheckCarburettor(*pkSlot);
            }
        }
    }
    // 4. The race order.
    if (r.m_iRaceState == CRacingLine::STATE_RUNNING) {
        SortByBestProgress();
        UpdateRaceOrder();
    }
    // 5.
    if (GetRacingKartCount() < 2)
        return;
    // 6. A player standing still (a kart driven for the player has its pilot's own watch).
    if (r.m_iRaceState == CRacingLine::STATE_RUNNING && m_pkPlayer && !m_bPlayerAutopilot &&
        GetRaceStatus(m_pkPlayer) == RACE_STATUS_RACING) {
        const size_t k = size_t(GetKartNumber(m_pkPlayer));
        if (KartSpeed(m_pkPlayer->m_kFrame) <= STUCK_SPEED) {
            m_fPlayerStuck += fElapsed;
            r.m_abRecovery[k] = true;
            if (m_fPlayerStuck > STUCK_REPORT_SECONDS)
                SendStatus(0, STATUS_STANDING);
            r.m_afMovingTime[k] = 0.0f;
        } else {
            m_fPlayerStuck = 0.0f;
            r.m_afMovingTime[k] += fElapsed;
            if (!m_pkPlayerFollower->IsWrongWay())
                r.m_abRecovery[k] = false;
        }
    }
    // 7. Passing under the flags.
    if (GetFlagState() == FLAG_OVERRIDE) {
        for (int i = 0; i < r.GetKartCount(); ++i) {
            CRaceContestant* pk = r.GetContestantByKart(r.m_aucCurrentOrder[i]);
            if (pk && GetRaceStatus(pk) == RACE_STATUS_RACING)
                CheckFlagOvertake(pk);
        }
    } else {
        r.m_bFlagPhase = false;
    }
}

void CAIDriver::WatchWrongWay(float fElapsed)
{
    const bool bWrongWay = m_pkPlayerFollower->CheckWrongWay();
    if (bWrongWay != m_bWrongWayShown) {
        if (!bWrongWay) {
            if (m_pkLinker)
                m_pkLinker->OnNotice(false);
            m_fWrongWayTimer = 0.0f;
            m_bWrongWayShown = false;
        } else if (m_fWrongWayTimer > WRONG_WAY_NOTICE_SECONDS) {
            if (m_pkLinker)
                m_pkLinker->OnNotice(true);
            m_bWrongWayShown = true;
        }
    }
    m_fWrongWayTimer += fElapsed;
    const int iSeriesKind = m_kSeriesKind ? m_kSeriesKind() : 0;
    if (!bWrongWay) {
        m_fWrongWayDistance = 0.0f;
    } else if (GetGameType() == GAME_TYPE_CAREER && iSeriesKind == SERIES_COUNTDOWN) {
        m_fWrongWayDistance += KartSpeed(m_pkPlayer->m_kFrame) * fElapsed;
        const float fClock = GetRaceClock();
        const size_t k = size_t(GetKartNumber(m_pkPlayer));
        if (m_fWrongWayDistance > WRONG_WAY_PENALTY_METRES &&
            fClock - m_pkLine->m_afLastPenaltyTime[k] >= PENALTY_GAP_SECONDS) {
            std::uint8_t& uc = m_pkPlayer->m_ucPenaltyCount;
            uc = static_cast<std::uint8_t>(std::min(uc + 1, 255));
            const int iSlot = SlotOf(m_pkPlayer);
            if (uc >= 2) {
                SendStatus(iSlot, STATUS_DISQUALIFIED);
            } else {
                SendStatus(iSlot, STATUS_PENALTY);
                m_pkLine->m_afLastPenaltyTime[k] = fClock;
                m_fWrongWayDistance = 0.0f;
            }
        }
    }
}

void CAIDriver::CheckPlayerSlipstream()
{
    CRacingLine& r = *m_pkLine;
    const CReplayFrame& kOwn = m_pkPlayer->m_kFrame;
    const NiVec3 h = m_pkPlayerFollower->GetHeading();
    const int* piClasses = m_pkPlayerFollower->GetNodeClasses();
    const bool bStraight = piClasses[0] == 0 && piClasses[1] == 0 && piClasses[2] == 0;
    bool bCondition = false;
    float fNearest = CRacingLine::FAR;
    const int iPlayerSlot = SlotOf(m_pkPlayer);
    for (CRaceContestant* pk : m_kRaceKarts) {
        if (pk == m_pkPlayer || GetRaceStatus(pk) != RACE_STATUS_RACING)
            continue;
        const NiVec3& kOther = pk->m_kFrame.m_kPosition;
        const float d = FlatDistance(kOther, kOwn.m_kPosition);
        if (d >= SLIPSTREAM_RANGE || d <= 0.0f)
            continue;
        const float c = (h.x * (kOther.x - kOwn.m_kPosition.x) + h.z * (kOther.z - kOwn.m_kPosition.z)) / d;
        if (c > STRAIGHT_COSINE && bStraight) {
            if (kOwn.m_fPedal > 0.6f && KartSpeed(pk->m_kFrame) > 12.0f && !m_pkPlayerFollower->IsWrongWay())
                bCondition = true;
            fNearest = std::min(fNearest, d);
        }
        if (c < -STRAIGHT_COSINE && GetFlagState() == 0 && KartSpeed(kOwn) > 10.0f) {
            const float fGap = KartSpeed(kOwn) - KartSpeed(pk->m_kFrame);
            if (std::isfinite(fGap) && std::fabs(fGap) < 6.0f)
                SendStatus(0, STATUS_CLOSE_BEHIND);
        }
    }
    if (bCondition && KartSpeed(kOwn) > 10.0f) {
        if (m_pkLinker)
            m_pkLinker->SetKartAspiration(iPlayerSlot, fNearest, true);
    } else if (r.GetSlipstream(iPlayerSlot)) {
        if (m_pkLinker)
            m_pkLinker->SetKartAspiration(iPlayerSlot, 0.0f, false);
    }
}

void CAIDriver::CheckCarburettor(PilotSlot& kPilot)
{
    CRacingLine& r = *m_pkLine;
    if (r.m_iKartCategory != 0 || r.m_iCarburettorBlock < 0)
        return;
    const int n = kPilot.kController.GetPilot().GetFollower().GetCurrentNode();
    const int* W = r.m_aaiCarburettor[r.m_iCarburettorBlock];
    bool bInside = false;
    for (int i = 0; i < 3; ++i)
        if (W[2 * i] <= n && n <= W[2 * i + 1])
            bInside = true;
    const size_t k = size_t(GetKartNumber(kPilot.pkContestant));
    const int iSlot = kPilot.kController.GetSlot();
    const float fSpeed = KartSpeed(kPilot.pkContestant->m_kFrame);
    if (bInside) {
        if (!r.m_abCarburettor[k] && fSpeed > CARBURETTOR_ON_SPEED) {
            if (m_pkLinker)
                m_pkLinker->OnCarburettorBlock(iSlot, true);
            r.m_abCarburettor[k] = true;
        } else if (r.m_abCarburettor[k] && fSpeed < CARBURETTOR_OFF_SPEED) {
            if (m_pkLinker)
                m_pkLinker->OnCarburettorBlock(iSlot, false);
            r.m_abCarburettor[k] = false;
        }
    } else if (r.m_abCarburettor[k]) {
        if (m_pkLinker)
            m_pkLinker->OnCarburettorBlock(iSlot, false);
        r.m_abCarburettor[k] = false;
    }
}

void CAIDriver::OnInputEvent(const InputEvent* pkEvent)
{
    if (!pkEvent || pkEvent->action != ACTION_BACK_ON_LINE || pkEvent->state != InputEvent::PRESSED)
        return;
    if (!m_pkPlayer || !m_pkPlayerFollower || GetRaceStatus(m_pkPlayer) != RACE_STATUS_RACING)
        return;
    if (IRaceEvents* pkEvents = GetRaceEvents(); pkEvents && pkEvents->IsDialogOpen())
        return;
    m_pkPlayerFollower->ResetOntoLine();
}

void CAIDriver::OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord)
{
    if (!m_bLoaded || !m_pkLine || kRecord.fSlip <= HARD_CONTACT_SLIP)
        return;
    if (GetRaceClock() - m_pkLine->m_fRaceStartTime <= HARD_CONTACT_AFTER_START)
        return;
    if (CRacingLine::KartEntry* pkEntry = m_pkLine->GetKartEntry(iSlot))
        m_pkLine->m_abHardContact[size_t(GetKartNumber(pkEntry->pkContestant))] = true;
}
