// ForceFeedbackEffects: levels, collisions, kerbs, skids and the engine.
#include "game/io/ForceFeedbackEffects.h"

#include <algorithm>
#include <cmath>

ForceFeedbackEffects::ForceFeedbackEffects() = default;

ForceFeedbackEffects::~ForceFeedbackEffects() {
    DeleteEffects();
    m_kProject.Close();
}

void ForceFeedbackEffects::DeleteEffects() {
    m_pkCollisionWheels.reset();
    m_pkSprings.reset();
    m_pkBumpers.reset();
    m_pkCollision.reset();
    m_pkSkidding.reset();
    m_pkEngine.reset();
    m_bLoaded = false;
}

void ForceFeedbackEffects::Load(CImmDXDevice* pkDevice, bool bWheel, const char* pcProject) {
    m_pkDevice = pkDevice;
    m_bWheel = bWheel;
    DeleteEffects();
    m_bSkidding = false;
    m_bEngineOn = false;
    if (!m_kProject.OpenFile(pcProject, pkDevice))
        return;
    m_pkSprings = std::make_unique<CImmSpring>();
    m_pkCollision = std::make_unique<CImmConstant>();
    m_pkSkidding = std::make_unique<CImmDamper>();
    m_pkEngine = std::make_unique<CImmPeriodic>();
    m_pkBumpers = std::make_unique<CImmPeriodic>();
    bool bAll = m_pkSprings->InitializeFromProject(m_kProject, "Springs", pkDevice, 0);
    bAll = m_pkCollision->InitializeFromProject(m_kProject, "Collision", pkDevice, 0) && bAll;
    bAll = m_pkSkidding->InitializeFromProject(m_kProject, "Skidding", pkDevice, 0) && bAll;
    bAll = m_pkEngine->InitializeFromProject(m_kProject, "Engine", pkDevice, 0) && bAll;
    bAll = m_pkBumpers->InitializeFromProject(m_kProject, "Bumpers", pkDevice, 0) && bAll;
    if (bWheel)
        m_pkCollisionWheels.reset(m_kProject.CreateEffect("CollisionWheels", pkDevice, 0));
    m_bLoaded = bAll;
}

void ForceFeedbackEffects::StartSprings() {
    if (!m_bLoaded)
        return;
    m_pkSprings->Start(IMM_INFINITE, IMM_START_SOLO, TRUE);
    m_uiKerbLevel = m_uiCollisionLevel = m_uiEngineLevel = 100;
}

void ForceFeedbackEffects::StopAll() {
    if (!m_bLoaded)
        return;
    m_pkSkidding->Stop();
    m_pkBumpers->Stop();
    m_pkEngine->Stop();
    m_bSkidding = false;
    m_bEngineOn = false;
}

void ForceFeedbackEffects::SetLevel(int iType, std::uint32_t uiValue) {
    if (!m_bLoaded)
        return;
    switch (iType) {
    case LEVEL_SPRING: m_pkSprings->ChangeNegativeCoefficient(static_cast<LONG>(uiValue * 100)); break;
    case LEVEL_COLLISION: m_uiCollisionLevel = uiValue; break;
    case LEVEL_KERBS: m_uiKerbLevel = uiValue; break;
    case LEVEL_DAMPER: m_pkSkidding->ChangeNegativeCoefficient(-static_cast<LONG>(uiValue * 100)); break;
    case LEVEL_ENGINE: m_uiEngineLevel = uiValue; break;
    default: break;
    }
}

std::int32_t ForceFeedbackEffects::CollisionDirection(std::int32_t iSide) {
    std::int64_t llDirection = (static_cast<std::int64_t>(iSide) * 9000 + 18000) % 36000;
    return static_cast<std::int32_t>(llDirection < 0 ? llDirection + 36000 : llDirection);
}

std::uint32_t ForceFeedbackEffects::CollisionFactor(float fSpeed) {
    if (fSpeed < 5.0f)
        return 5000;
    if (fSpeed < 30.0f)
        return 7000;
    return 10000;
}

std::uint32_t ForceFeedbackEffects::CollisionMagnitude(std::uint32_t uiLevel, float fSpeed) {
    return uiLevel * CollisionFactor(fSpeed) / 100;
}

std::uint32_t ForceFeedbackEffects::BumperMagnitude(std::uint32_t uiLevel, float fIntensity) {
    float fK = std::min(std::fabs(fIntensity) * 2.0f, 1.0f);
    if (!(fK >= 0.0f))  // not a number: no rumble
        fK = 0.0f;
    return static_cast<std::uint32_t>(fK * 10000.0f) * uiLevel / 100;
}

std::uint32_t ForceFeedbackEffects::EngineMagnitude(std::uint32_t uiLevel, float fValue) {
    float fScaled = fValue * 3000.0f + 7000.0f;
    // A level outside what the unsigned arithmetic holds is clamped rather than wrapped.
    std::uint32_t uiScaled = !(fScaled > 0.0f) ? 0 : fScaled >= 4.0e9f ? 4000000000u : static_cast<std::uint32_t>(fScaled);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(uiLevel) * uiScaled / 100);
}

void ForceFeedbackEffects::PlayCollision(std::int32_t iSide, float fSpeed) {
    if (!m_bLoaded || m_uiCollisionLevel == 0)
        return;
    std::uint32_t uiMagnitude = CollisionMagnitude(m_uiCollisionLevel, fSpeed);
    if (m_bWheel && m_pkCollisionWheels && (iSide == 0 || iSide == 2)) {
        for (int i = 0; i < m_pkCollisionWheels->GetNumberOfContainedEffects(); ++i)
            m_pkCollisionWheels->GetContainedEffect(i)->ChangeMagnitude(uiMagnitude);
        m_pkCollisionWheels->Start(COLLISION_ITERATIONS, 0);
        return;
    }
    m_pkCollision->ChangeDirection(CollisionDirection(iSide));
    m_pkCollision->ChangeMagnitude(static_cast<LONG>(uiMagnitude));
    m_pkCollision->Start(COLLISION_ITERATIONS, 0, TRUE);
}

void ForceFeedbackEffects::OnBumper(std::int32_t, std::int32_t, float fIntensity) {
    if (!m_bLoaded || m_uiKerbLevel == 0)
        return;
    m_pkBumpers->ChangeMagnitude(BumperMagnitude(m_uiKerbLevel, fIntensity));
    m_pkBumpers->Start(1, 0, TRUE);
}

void ForceFeedbackEffects::SetSkidding(bool bSkidding) {
    if (!m_bLoaded || bSkidding == m_bSkidding)
        return;
    m_bSkidding = bSkidding;
    if (bSkidding) {
        m_pkSprings->Stop();
        m_pkSkidding->Start(IMM_INFINITE, 0, TRUE);
    } else {
        m_pkSkidding->Stop();
        m_pkSprings->Start(IMM_INFINITE, 0, TRUE);
    }
}

void ForceFeedbackEffects::SetEngine(bool bOn, float fValue) {
    if (!m_bLoaded || m_uiEngineLevel == 0)
        return;
    m_pkEngine->ChangeMagnitude(EngineMagnitude(m_uiEngineLevel, fValue));
    if (bOn != m_bEngineOn) {
        m_bEngineOn = bOn;
        if (bOn)
            m_pkEngine->Start(IMM_INFINITE, 0, TRUE);
        else
            m_pkEngine->Stop();
    }
}
