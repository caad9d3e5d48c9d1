// Pilot animation table, per-kart animation state and the kart animation clocks.
#include "game/scene/KartAnimationManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct MainRow {
    const char* pcState;
    const char* pcFileWord;  // the file's word between "ckart_%dcc_%s_" and ".kf"
    int iPriority;
    int iFrames;
};

constexpr MainRow MAIN_ROWS[] = {
    {"tourne_gauche", "turn_left", 3, 20},
    {"tourne_droite", "turn_right", 3, 20},
    {"idle", "idle", 4, 30},
    {"accelere", "acceleration", 1, 20},
    {"col_avant", "col_avant", 1, 30},
    {"col_arriere", "col_arriere", 1, 30},
    {"col_cote_droit", "col_cote_droit", 1, 25},
    {"col_cote_gauche", "col_cote_gauche", 1, 30},
    {"insulte", "insult_sign", 2, 85},
    {"respirer", "breading", 2, 80},
    {"vibration", "vibration", 4, 5},
    {"bloque_carburateur", "block_air_entry", 2, 22},
    {"engine_blown", "blown_engine", 2, 140},
    {"first_place", "first_place", 2, 120},
    {"second_place", "second_place", 2, 45},
    {"third_place", "third_place", 2, 120},
    {"other_finish_place", "other_place", 2, 120},
    {"breaking", "breaking", 1, 80},
    {"gazing", "gaz", 1, 80},
    {"waiting", "waiting", 2, 80},
    {"anxious", "anxious", 2, 80},
};

constexpr int PEDAL_FRAMES = 30;
constexpr const char* CLASS_WORDS[] = {"100", "125", "250"};
constexpr const char* RESOLUTION_WORDS[] = {"low", "med", "high"};

std::string ClassFile(int iClass, int iResolution, const char* pcWord) {
    char acName[128];
    std::snprintf(acName, sizeof(acName), "Data/Animation/ckart_%scc_%s_%s.kf",
                  CLASS_WORDS[iClass], RESOLUTION_WORDS[iResolution], pcWord);
    return acName;
}

const char* SequenceName(const NiKeyframeSequence* pkSequence) {
    return pkSequence && pkSequence->GetName() ? pkSequence->GetName() : "";
}

void Deactivate(NiKeyframeManager* pkManager, NiKeyframeSequence*& rpkSequence) {
    if (pkManager && rpkSequence) pkManager->DeactivateSequence(rpkSequence);
    rpkSequence = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- KartAnimState

KartAnimState::~KartAnimState() {
    // Leaves the kart model as it was: no controller of ours stays on the skeleton.
    Deactivate(m_spPedalManager, m_pkActivePedal);
    Deactivate(m_spMainManager, m_pkActiveMain);
    if (m_spSkeleton) {
        if (m_spPedalManager) m_spSkeleton->UnlinkController(m_spPedalManager);
        if (m_spMainManager) m_spSkeleton->UnlinkController(m_spMainManager);
    }
}

void KartAnimState::PlayMain(const char* pcName) {
    if (m_pkActiveMain && std::strcmp(SequenceName(m_pkActiveMain), pcName) == 0) return;
    StopMain();
    if (!m_spMainManager) return;
    m_pkActiveMain = m_spMainManager->FindSequence(pcName);
    if (m_pkActiveMain && !m_spMainManager->ActivateSequence(m_pkActiveMain)) {
        m_pkActiveMain = nullptr;
    }
}

void KartAnimState::StopMain() { Deactivate(m_spMainManager, m_pkActiveMain); }

void KartAnimState::PlayPedal(const char* pcName) {
    if (m_pkActivePedal && std::strcmp(SequenceName(m_pkActivePedal), pcName) == 0) return;
    StopPedal();
    if (!m_spPedalManager) return;
    NiKeyframeSequence* pkPedal = m_spPedalManager->FindSequence(pcName);
    if (!pkPedal) return;
    // The main sequence goes off and on again around the pedal one, so that its
    // controllers stand in front of the pedal's and are applied after them.
    NiKeyframeSequence* pkMain = m_pkActiveMain;
    if (pkMain) m_spMainManager->DeactivateSequence(pkMain);
    if (m_spPedalManager->ActivateSequence(pkPedal)) m_pkActivePedal = pkPedal;
    if (pkMain && !m_spMainManager->ActivateSequence(pkMain)) m_pkActiveMain = nullptr;
}

void KartAnimState::StopPedal() { Deactivate(m_spPedalManager, m_pkActivePedal); }

void KartAnimState::SetLengthFrames(int iFrames) {
    if (iFrames < 0) return;
    m_fLoopStart = 0.0f;
    m_fLength = m_fEnd = static_cast<float>(iFrames) * PILOT_FRAME_SECONDS;
}

void KartAnimState::SetExtraStep(float fSeconds) {
    if (fSeconds >= 0.0f) m_fExtraStep = fSeconds;
}

const char* KartAnimState::GetActiveMainName() const { return SequenceName(m_pkActiveMain); }
const char* KartAnimState::GetActivePedalName() const { return SequenceName(m_pkActivePedal); }

// ---------------------------------------------------------------- KartAnimationManager

KartAnimationManager& KartAnimationManager::Get() {
    static KartAnimationManager s_kManager;
    return s_kManager;
}

void KartAnimationManager::LoadTable(int iKartClass, int iKartResolution) {
    const int iClass = std::clamp(iKartClass, 0, 2);
    const int iResolution = std::clamp(iKartResolution, 0, 2);
    m_kMain.clear();
    m_kPedal.clear();
    for (const MainRow& kRow : MAIN_ROWS) {
        m_kMain.push_back(std::make_unique<PilotAnimEntry>(
            kRow.iPriority, kRow.iFrames, kRow.pcState,
            ClassFile(iClass, iResolution, kRow.pcFileWord)));
    }
    // The pedal postures are one fixed set for every class and resolution.
    for (const char* pcKind : {"breaking", "gazing"}) {
        const char* pcFileWord = pcKind[0] == 'b' ? "break" : "gaz";
        for (int i = 0; i <= 5; ++i) {
            char acState[32];
            char acFile[96];
            std::snprintf(acState, sizeof(acState), "%s_level%d", pcKind, i);
            std::snprintf(acFile, sizeof(acFile), "Data/Animation/ckart_100cc_low_%s_level%d.kf",
                          pcFileWord, i);
            m_kPedal.push_back(std::make_unique<PilotAnimEntry>(1, PEDAL_FRAMES, acState, acFile));
        }
    }
    m_kPedal.push_back(std::make_unique<PilotAnimEntry>(
        1, PEDAL_FRAMES, "idle", ClassFile(iClass, iResolution, "vibration")));
}

int KartAnimationManager::AddKart(NiNode* pkKartNode) {
    if (GetKartCount() >= MAX_KARTS) return -1;
    const int iKart = GetKartCount();
    auto spState = std::make_unique<KartAnimState>(iKart);
    spState->m_spModel = pkKartNode;
    NiAVObject* pkBip = pkKartNode ? pkKartNode->FindObjectNamed("Bip01") : nullptr;
    spState->m_spSkeleton = dynamic_cast<NiNode*>(pkBip);
    spState->m_spMainManager = new NiKeyframeManager(spState->m_spSkeleton);
    spState->m_spPedalManager = new NiKeyframeManager(spState->m_spSkeleton);
    for (const auto& spEntry : m_kMain) {
        spState->m_spMainManager->AddSequence(spEntry->GetSequenceName(),
                                              spEntry->GetStateName(), 0);
    }
    for (const auto& spEntry : m_kPedal) {
        spState->m_spPedalManager->AddSequence(spEntry->GetSequenceName(),
                                               spEntry->GetStateName(), 0);
    }
    spState->SetExtraStep(0.0f);
    m_kStates.push_back(std::move(spState));
    m_kClocks.push_back(0.0f);
    return iKart;
}

void KartAnimationManager::Clear() {
    for (auto& spState : m_kStates) spState->m_bFrozen = false;
    m_kStates.clear();
    m_kClocks.clear();
    m_kMain.clear();
    m_kPedal.clear();
}

const PilotAnimEntry* KartAnimationManager::FindEntry(const char* pcStateName) const {
    for (const auto& spEntry : m_kMain) {
        if (spEntry->m_kStateName == pcStateName) return spEntry.get();
    }
    return nullptr;
}

KartAnimState* KartAnimationManager::GetState(int iKart) const {
    return iKart >= 0 && iKart < GetKartCount() ? m_kStates[iKart].get() : nullptr;
}

float KartAnimationManager::GetTime(int iKart) const {
    return GetState(iKart) ? m_kClocks[iKart] : 0.0f;
}

void KartAnimationManager::Clamp(int iKart, float fTime) {
    KartAnimState& kState = *m_kStates[iKart];
    kState.m_fCurrent = fTime;
    if (fTime < 0.0f) {
        m_kClocks[iKart] = kState.m_fCurrent = 0.0f;
    } else if (fTime > kState.m_fLength) {
        m_kClocks[iKart] = kState.m_fCurrent = kState.m_fLength;
    } else {
        m_kClocks[iKart] = fTime;
    }
}

void KartAnimationManager::SetTime(int iKart, float fTime) {
    if (GetState(iKart)) Clamp(iKart, fTime);
}

void KartAnimationManager::Step(int iKart, float fDt) {
    KartAnimState* pkState = GetState(iKart);
    if (!pkState) return;
    float& rfClock = m_kClocks[iKart];
    if (rfClock < pkState->m_fEnd) {
        Clamp(iKart, pkState->m_bReverse ? rfClock - fDt : rfClock + fDt);
    } else if (pkState->m_bLoop) {
        rfClock = (pkState->m_bUnwind || pkState->m_fLoopStart == 0.0f) ? 0.0f
                                                                          : pkState->m_fLoopStart;
    }
}

void KartAnimationManager::Rewind(int iKart) {
    KartAnimState* pkState = GetState(iKart);
    if (!pkState) return;
    m_kClocks[iKart] = (pkState->m_bUnwind || pkState->m_fLoopStart == 0.0f)
                           ? 0.0f
                           : pkState->m_fLoopStart;
}

void KartAnimationManager::AdvanceAll() {
    for (size_t i = 0; i < m_kStates.size(); ++i) m_kClocks[i] += m_kStates[i]->m_fExtraStep;
}
