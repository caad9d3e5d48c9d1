// Particle pool, emission, motion and recycling of the file-defined particle systems.
#include "game/scene/BaseParticleSystem.h"

#include "game/scene/ParticleSystemFactory.h"
#include "game/scene/ParticleSystemManager.h"
#include "platform/win32/Crt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
constexpr float COLOUR_SCALE = 0.003921569f;  // 1 / 255
constexpr size_t GROW_STEP = 25;
constexpr float SPEED_FLOOR = 0.00001f;
constexpr float START_SIZE_FLOOR = 0.00002f;
constexpr float END_SIZE_FLOOR = 0.00001f;
constexpr float LIFE_FLOOR = 1e-6f;

float Spread(float fValue, float fSpread)
{
    return fValue + ParticleRandom() * fSpread;
}

// Limited to 1, then raised to 0 (a value that is not a number becomes 0).
float Clamp01(float f)
{
    return f > 1.0f ? 1.0f : (f > 0.0f ? f : 0.0f);
}

bool IsFiniteFloats(const float* pf, int iCount)
{
    for (int i = 0; i < iCount; ++i)
        if (!std::isfinite(pf[i]))
            return false;
    return true;
}

} // namespace

float ParticleRandom()
{
    return static_cast<float>(CrtRand() - 16383) * 0.000061038882f;
}

int MoveParticle(BaseParticleSystem& kSystem, Particle& kParticle)
{
    const ParticleClock& kClock = kSystem.GetClock();
    kParticle.m_kAcceleration = kSystem.m_kTotalAcceleration;
    const float t = kClock.m_fTime - kParticle.m_fBirthTime;
    kParticle.m_kMotionVelocity = kParticle.m_kAcceleration * t + kParticle.m_kInitialVelocity;
    kParticle.m_kVelocity = kParticle.m_kMotionVelocity;
    kParticle.m_kPosition = kParticle.m_kBirthPosition + kParticle.m_kInitialVelocity * t +
                            kParticle.m_kAcceleration * (0.5f * t * t);
    NiRgba& c = kParticle.m_kColour;
    const NiRgba& r = kParticle.m_kColourRate;
    c.r = Clamp01(c.r + r.r * kClock.m_fStep);
    c.g = Clamp01(c.g + r.g * kClock.m_fStep);
    c.b = Clamp01(c.b + r.b * kClock.m_fStep);
    c.a = Clamp01(c.a + r.a * kClock.m_fStep);
    kParticle.m_fSize += kParticle.m_fSizeRate * kClock.m_fStep;
    return 1;
}

BaseParticleSystem::BaseParticleSystem(ParticleSystemManager& kManager) : m_kManager(kManager)
{
    ResetDefaults();
    RegisterKeys();
}

BaseParticleSystem::~BaseParticleSystem() = default;

const char* BaseParticleSystem::GetClassName() const
{
    return PARTICLE_CLASS_BASE;
}

int BaseParticleSystem::GetClassId() const
{
    return PARTICLE_ID_BASE;
}

const ParticleClock& BaseParticleSystem::GetClock() const
{
    return m_kManager.GetClock();
}

void BaseParticleSystem::ResetDefaults()
{
    m_kPool.clear();
    m_kFreeStack.clear();
    m_kFreeStack.reserve(GROW_STEP);
    m_kName = "NO NAME";
    m_kSubSystemName.clear();
    m_iClone = 0;
    m_iPoolSize = 0;
    m_iShape = SHAPE_POINT;
    m_iAutoDestroy = m_iEmitting = m_iOneShot = 0;
    m_kGlobalForce = m_kGravity = m_kWind = m_kTotalAcceleration = NiVec3();
    m_fYaw = m_fYawSpread = m_fPitch = m_fPitchSpread = 0.0f;
    m_fSpeed = m_fSpeedSpread = m_fLife = m_fLifeSpread = 0.0f;
    m_kStartColour = m_kStartColourSpread = m_kEndColour = m_kEndColourSpread = NiRgba(0, 0, 0, 0);
    m_iCreationRate = m_iCreationRateSpread = 0;
    m_fParticleScale = 1.0f;
    m_fStartSize = 1.0f;
    m_fStartSizeSpread = 0.0f;
    m_fEndSize = 1.0f;
    m_fEndSizeSpread = 0.0f;
    m_pLiveHead = nullptr;
    m_iLiveCount = 0;
    m_fEmissionTime = 0.0f;
    m_pfnDeath = nullptr;
    m_pfnUpdate = MoveParticle;
    m_iLastIndex = m_iPoolSize - 1;
}

void BaseParticleSystem::RegisterKeys()
{
    AddProperty("SYSTEM_NAME", ScriptBinding::BindString(&m_kName));
    AddProperty("SYSTEM_NB_OF_PARTICLES", ScriptBinding::BindInt(&m_iPoolSize));
    AddProperty("SYSTEM_SHAPE_TYPE", ScriptBinding::BindInt(&m_iShape));
    AddProperty("SYSTEM_AUTO_DESTROY", ScriptBinding::BindInt(&m_iAutoDestroy));
    AddProperty("SYSTEM_AUTO_START", ScriptBinding::BindInt(&m_iEmitting));
    AddProperty("SYSTEM_ONE_SHOT", ScriptBinding::BindInt(&m_iOneShot));
    AddProperty("SYSTEM_GLOBAL_FORCE", ScriptBinding::BindVec3(&m_kGlobalForce));
    AddProperty("SYSTEM_GRAVITY", ScriptBinding::BindVec3(&m_kGravity));
    AddProperty("SYSTEM_WIND", ScriptBinding::BindVec3(&m_kWind));
    AddProperty("YAW", ScriptBinding::BindFloat(&m_fYaw));
    AddProperty("YAW_VAR", ScriptBinding::BindFloat(&m_fYawSpread));
    AddProperty("PITCH", ScriptBinding::BindFloat(&m_fPitch));
    AddProperty("PITCH_VAR", ScriptBinding::BindFloat(&m_fPitchSpread));
    AddProperty("SPEED", ScriptBinding::BindFloat(&m_fSpeed));
    AddProperty("SPEED_VAR", ScriptBinding::BindFloat(&m_fSpeedSpread));
    AddProperty("LIFE_TIME", ScriptBinding::BindFloat(&m_fLife));
    AddProperty("LIFE_TIME_VAR", ScriptBinding::BindFloat(&m_fLifeSpread));
    AddProperty("START_COLOR", ScriptBinding::BindVec4(&m_kStartColour));
    AddProperty("START_COLOR_VAR", ScriptBinding::BindVec4(&m_kStartColourSpread));
    AddProperty("END_COLOR", ScriptBinding::BindVec4(&m_kEndColour));
    AddProperty("END_COLOR_VAR", ScriptBinding::BindVec4(&m_kEndColourSpread));
    AddProperty("CREATION_RATE", ScriptBinding::BindInt(&m_iCreationRate));
    AddProperty("CREATION_RATE_VAR", ScriptBinding::BindInt(&m_iCreationRateSpread));
    AddProperty("PARTICLES_SCALE", ScriptBinding::BindFloat(&m_fParticleScale));
    AddProperty("START_SIZE", ScriptBinding::BindFloat(&m_fStartSize));
    AddProperty("START_SIZE_VAR", ScriptBinding::BindFloat(&m_fStartSizeSpread));
    AddProperty("END_SIZE", ScriptBinding::BindFloat(&m_fEndSize));
    AddProperty("END_SIZE_VAR", ScriptBinding::BindFloat(&m_fEndSizeSpread));
}

bool BaseParticleSystem::SetProperty(std::string_view kKeyword, std::string_view kValue)
{
    ScriptProperty* pkProperty = FindProperty(kKeyword);
    if (!pkProperty || !Anything::SetProperty(kKeyword, kValue))
        return false;
    // Outside data: a value that is no finite number, or a negative count or rate, fails
    // the line (the block and its system are then dropped).
    switch (pkProperty->GetType()) {
    case SCRIPT_FLOAT:
        if (!IsFiniteFloats(static_cast<float*>(pkProperty->GetTarget()), 1))
            return false;
        break;
    case SCRIPT_VEC3:
        if (!IsFiniteFloats(static_cast<float*>(pkProperty->GetTarget()), 3))
            return false;
        break;
    case SCRIPT_VEC4:
        if (!IsFiniteFloats(static_cast<float*>(pkProperty->GetTarget()), 4))
            return false;
        break;
    default:
        break;
    }
    if (kKeyword == "SYSTEM_NB_OF_PARTICLES") {
        if (m_iPoolSize < 0)
            return false;
        m_iPoolSize = std::min(m_iPoolSize, PARTICLE_POOL_MAX);
    } else if (kKeyword == "CREATION_RATE" || kKeyword == "CREATION_RATE_VAR") {
        int& riRate = kKeyword == "CREATION_RATE" ? m_iCreationRate : m_iCreationRateSpread;
        if (riRate < 0)
            return false;
        riRate = std::min(riRate, PARTICLE_RATE_MAX);
    } else if (kKeyword == "YAW") {
        m_fYaw *= DEGREES_TO_RADIANS;
    } else if (kKeyword == "YAW_VAR") {
        m_fYawSpread *= DEGREES_TO_RADIANS;
    } else if (kKeyword == "PITCH") {
        m_fPitch *= DEGREES_TO_RADIANS;
    } else if (kKeyword == "PITCH_VAR") {
        m_fPitchSpread *= DEGREES_TO_RADIANS;
    } else if (kKeyword == "START_COLOR" || kKeyword == "START_COLOR_VAR" ||
               kKeyword == "END_COLOR" || kKeyword == "END_COLOR_VAR") {
        NiRgba* pkColour = static_cast<NiRgba*>(pkProperty->GetTarget());
        pkColour->r *= COLOUR_SCALE;
        pkColour->g *= COLOUR_SCALE;
        pkColour->b *= COLOUR_SCALE;
        pkColour->a *= COLOUR_SCALE;
    } else if (kKeyword == "START_SIZE") {
        if (m_fStartSize == 0.0f)
            m_fStartSize = START_SIZE_FLOOR;
    } else if (kKeyword == "END_SIZE") {
        if (m_fEndSize == 0.0f)
            m_fEndSize = END_SIZE_FLOOR;
    } else if (kKeyword == "SPEED") {
        if (m_fSpeed == 0.0f)
            m_fSpeed = SPEED_FLOOR;
    }
    return true;
}

bool BaseParticleSystem::FinishLoad()
{
    m_kTotalAcceleration = m_kGlobalForce + m_kGravity + m_kWind;
    SetParticleCount(m_iPoolSize);
    if (m_iCreationRateSpread == 0)
        m_iCreationRateSpread = 1;
    if (m_fSpeed == 0.0f)
        m_fSpeed = SPEED_FLOOR;
    return true;
}

void BaseParticleSystem::SetParticleCount(int iCount)
{
    if (m_iLiveCount > 0)
        KillAll();
    iCount = std::clamp(iCount, 0, PARTICLE_POOL_MAX);
    m_iPoolSize = iCount;
    m_iLastIndex = iCount - 1;
    // The pool never moves while particles live: it is rebuilt only here, with every
    // record free. The stack is filled so that the last record is taken first.
    m_kPool.assign(static_cast<size_t>(iCount), Particle());
    m_kFreeStack.clear();
    m_kFreeStack.reserve(static_cast<size_t>(iCount) + GROW_STEP);
    for (int i = 0; i < iCount; ++i) {
        m_kFreeStack.push_back(static_cast<uint16_t>(i));
        m_kPool[static_cast<size_t>(i)].m_iIndex = -1;
    }
    m_pLiveHead = nullptr;
    m_iLiveCount = 0;
}

void BaseParticleSystem::Update(float /*fTime*/)
{
    if (m_iOneShot && m_iLiveCount == m_iLastIndex)
        StopEmitting();
    if (m_iEmitting)
        Emit();
    const float fStep = GetClock().m_fStep;
    Particle* pkParticle = m_pLiveHead;
    while (pkParticle) {
        Particle* pkNext = pkParticle->m_pNext;
        if (pkParticle->m_fLife > 0.0f) {
            pkParticle->m_kPreviousPosition = pkParticle->m_kPosition;
            pkParticle->m_kPreviousColour = pkParticle->m_kColour;
            m_pfnUpdate(*this, *pkParticle);
            pkParticle->m_fLife -= fStep;
        } else if (!m_pfnDeath || m_pfnDeath(*this, *pkParticle) != 0) {
            Retire(*pkParticle);
        }
        pkParticle = pkNext;
    }
}

void BaseParticleSystem::Retire(Particle& kParticle)
{
    if (kParticle.m_pPrevious)
        kParticle.m_pPrevious->m_pNext = kParticle.m_pNext;
    else
        m_pLiveHead = kParticle.m_pNext;
    if (kParticle.m_pNext)
        kParticle.m_pNext->m_pPrevious = kParticle.m_pPrevious;
    m_kFreeStack.push_back(static_cast<uint16_t>(kParticle.m_iIndex));
    kParticle.m_pPrevious = kParticle.m_pNext = nullptr;
    kParticle.m_iIndex = -1;
    --m_iLiveCount;
}

void BaseParticleSystem::Emit()
{
    const ParticleClock& kClock = GetClock();
    // Worked in 64 bits: rate and gathered time come from files and callers.
    const double dDue = static_cast<double>(m_iCreationRate) * m_fEmissionTime;
    int64_t n = dDue > 0.0 ? static_cast<int64_t>(std::min(dDue, 1e12)) : 0;
    if (n == 0) {
        m_fEmissionTime += kClock.m_fStep;
        return;
    }
    if (m_iCreationRateSpread > 0 && m_iCreationRate >= m_iCreationRateSpread) {
        const double dExtra =
            static_cast<double>(CrtRand() % m_iCreationRateSpread) * m_fEmissionTime;
        if (dExtra > 0.0)
            n += static_cast<int64_t>(std::min(dExtra, 1e12));
    }
    // More due than free records: n - F are emitted, and none once n reaches 2F. This is
    // the emission rule the effects were tuned with, kept as it is.
    const int64_t iFree = static_cast<int64_t>(m_kFreeStack.size());
    const int64_t d = n - iFree;
    if (d >= iFree)
        n = 0;
    else if (d > 0)
        n = d;
    m_fEmissionTime = kClock.m_fStep;
    for (uint16_t i = 0; i < static_cast<uint16_t>(n); ++i) {
        const uint16_t usIndex = m_kFreeStack.back();
        m_kFreeStack.pop_back();
        Particle& kParticle = m_kPool[usIndex];
        kParticle.m_pPrevious = nullptr;
        kParticle.m_pNext = m_pLiveHead;
        if (m_pLiveHead)
            m_pLiveHead->m_pPrevious = &kParticle;
        m_pLiveHead = &kParticle;
        kParticle.m_iIndex = usIndex;
        ++m_iLiveCount;
        InitParticle(kParticle);
    }
}

void BaseParticleSystem::InitParticle(Particle& kParticle)
{
    kParticle.m_kPosition = kParticle.m_kPreviousPosition = NiVec3();
    const float a = Spread(m_fYaw, m_fYawSpread);
    const float b = Spread(m_fPitch, m_fPitchSpread);
    const NiVec3 kDirection(-std::cos(a) * std::sin(b), std::sin(a), std::cos(a) * std::cos(b));
    const float s = Spread(m_fSpeed, m_fSpeedSpread);
    kParticle.m_kVelocity = kParticle.m_kInitialVelocity = kDirection * s;
    kParticle.m_fLife = std::max(Spread(m_fLife, m_fLifeSpread), 0.0f);
    NiRgba& c = kParticle.m_kColour;
    c.r = Clamp01(Spread(m_kStartColour.r, m_kStartColourSpread.r));
    c.g = Clamp01(Spread(m_kStartColour.g, m_kStartColourSpread.g));
    c.b = Clamp01(Spread(m_kStartColour.b, m_kStartColourSpread.b));
    c.a = Clamp01(Spread(m_kStartColour.a, m_kStartColourSpread.a));
    NiRgba kEnd;
    kEnd.r = Clamp01(Spread(m_kEndColour.r, m_kEndColourSpread.r));
    kEnd.g = Clamp01(Spread(m_kEndColour.g, m_kEndColourSpread.g));
    kEnd.b = Clamp01(Spread(m_kEndColour.b, m_kEndColourSpread.b));
    kEnd.a = Clamp01(Spread(m_kEndColour.a, m_kEndColourSpread.a));
    kParticle.m_fSize = std::max(Spread(m_fStartSize, m_fStartSizeSpread), 0.0f);
    const float fEndSize = std::max(Spread(m_fEndSize, m_fEndSizeSpread), 0.0f);
    // A particle born without life leaves at once and is never moved: its rates stay 0
    // instead of an infinite value (so does a life too short to divide by).
    const float fLife = kParticle.m_fLife;
    const float fInverse = fLife > LIFE_FLOOR ? 1.0f / fLife : 0.0f;
    kParticle.m_kColourRate = NiRgba((kEnd.r - c.r) * fInverse, (kEnd.g - c.g) * fInverse,
                                     (kEnd.b - c.b) * fInverse, (kEnd.a - c.a) * fInverse);
    kParticle.m_fSizeRate = (fEndSize - kParticle.m_fSize) * fInverse;
}

void BaseParticleSystem::KillAll()
{
    m_iEmitting = 0;
    Particle* pkParticle = m_pLiveHead;
    while (pkParticle) {
        Particle* pkNext = pkParticle->m_pNext;
        if (m_pfnDeath)
            m_pfnDeath(*this, *pkParticle);
        m_kFreeStack.push_back(static_cast<uint16_t>(pkParticle->m_iIndex));
        pkParticle->m_iIndex = -1;
        pkParticle->m_pPrevious = pkParticle->m_pNext = nullptr;
        pkParticle = pkNext;
    }
    m_pLiveHead = nullptr;
    m_iLiveCount = 0;
}
