// Tire-track traces, and the registration of the three particle-system classes.
#include "game/scene/TraceParticleSystem.h"

#include "engine/core/NiSystem.h"
#include "game/scene/ParticleSystemFactory.h"
#include "game/scene/ParticleSystemManager.h"

#include <algorithm>

namespace {

constexpr float TRANSPARENT_ALPHA = 0.05f;
constexpr float TRACE_LIFT = 0.02f;  // above the ground, against depth fighting

float Clamp01(float f)
{
    return f > 1.0f ? 1.0f : (f > 0.0f ? f : 0.0f);
}

template <class T>
BaseParticleSystem* Create(ParticleSystemManager& kManager)
{
    return new T(kManager);
}

} // namespace

void RegisterParticleSystemClasses(ParticleSystemFactory& kFactory)
{
    kFactory.Register(PARTICLE_CLASS_BASE, Create<BaseParticleSystem>);
    kFactory.Register(PARTICLE_CLASS_DRAWN, Create<ParticleSystem>);
    kFactory.Register(PARTICLE_CLASS_TRACE, Create<TraceParticleSystem>);
}

TraceParticleSystem* AsTraceSystem(BaseParticleSystem* pkSystem)
{
    return pkSystem && pkSystem->GetClassId() == PARTICLE_ID_TRACE
               ? static_cast<TraceParticleSystem*>(pkSystem)
               : nullptr;
}

int MoveTracePoint(BaseParticleSystem& kSystem, Particle& kParticle)
{
    const float fStep = kSystem.GetClock().m_fStep;
    NiRgba& c = kParticle.m_kColour;
    const NiRgba& r = kParticle.m_kColourRate;
    c.r = Clamp01(c.r + r.r * fStep);
    c.g = Clamp01(c.g + r.g * fStep);
    c.b = Clamp01(c.b + r.b * fStep);
    c.a = Clamp01(c.a + r.a * fStep);
    kParticle.m_fSize += kParticle.m_fSizeRate * fStep;
    auto& kTrace = static_cast<ParticleSystem&>(kSystem);
    kTrace.m_fLargestSquaredDistance =
        std::max(kTrace.m_fLargestSquaredDistance, kParticle.m_kPosition.SqrLength());
    return 1;
}

int RetireTracePoint(BaseParticleSystem&, Particle& kParticle)
{
    kParticle.m_iTraceStart = 0;
    return 1;
}

TraceParticleSystem::TraceParticleSystem(ParticleSystemManager& kManager) : ParticleSystem(kManager)
{
    AddProperty("IS_START_TRANSPARENT", ScriptBinding::BindInt(&m_iStartTransparent));
    ApplyTraceValues();
}

void TraceParticleSystem::ApplyTraceValues()
{
    m_iStartTransparent = 1;
    m_bStartPending = m_bTransparentPending = false;
    m_iOneShot = 0;
    m_iEmitting = 0;
    m_iUpdateParentNode = 0;
    m_iShape = SHAPE_TRACE;
    m_pfnUpdate = MoveTracePoint;
}

void TraceParticleSystem::OnLoaded()
{
    RemoveProperty("IS_START_TRANSPARENT");
    AddProperty("IS_START_TRANSPARENT", ScriptBinding::BindInt(&m_iStartTransparent));
    ApplyTraceValues();
}

const char* TraceParticleSystem::GetClassName() const
{
    return PARTICLE_CLASS_TRACE;
}

int TraceParticleSystem::GetClassId() const
{
    return PARTICLE_ID_TRACE;
}

ParticleTraceGeometry* TraceParticleSystem::GetTraceGeometry() const
{
    return static_cast<ParticleTraceGeometry*>(m_pkGeometry.get());
}

void TraceParticleSystem::StartEmitting()
{
    if (m_iStartTransparent)
        m_bTransparentPending = true;
    m_bStartPending = true;
    m_iEmitting = 1;
}

bool TraceParticleSystem::FinishLoad()
{
    m_iEmitting = m_iOneShot = 0;
    m_fYaw = m_fYawSpread = m_fPitch = m_fPitchSpread = 0.0f;
    m_fSpeed = m_fSpeedSpread = 0.0f;
    m_fIntensity = 1.0f;
    m_iShape = SHAPE_TRACE;
    if (m_kParentNodeName.empty())
        NiMessageBox("You created a TraceParticleSystem and given no parent object ?\n System "
                     "will have no effect.",
                     "ERROR");
    m_pkGeometry = std::make_unique<ParticleTraceGeometry>(m_iPoolSize);
    if (!ParticleSystem::FinishLoad())
        return false;
    m_pfnDeath = RetireTracePoint;
    m_pfnUpdate = MoveTracePoint;
    m_kTotalAcceleration = NiVec3();
    return true;
}

void TraceParticleSystem::InitParticle(Particle& kParticle)
{
    if (m_bStartPending)
        kParticle.m_iTraceStart = 1;
    const float afSaved[4] = {m_kStartColour.a, m_kStartColourSpread.a, m_kEndColour.a,
                              m_kEndColourSpread.a};
    if (m_bTransparentPending)
        m_kStartColour.a = m_kStartColourSpread.a = m_kEndColour.a = m_kEndColourSpread.a =
            TRANSPARENT_ALPHA;
    ParticleSystem::InitParticle(kParticle);
    kParticle.m_kVelocity = kParticle.m_kInitialVelocity = kParticle.m_kAcceleration = NiVec3();
    kParticle.m_kColour.a *= m_fIntensity;
    const NiNode* pkNode = GetNode();
    if (ParticleTraceGeometry* pkGeometry = GetTraceGeometry())
        pkGeometry->SetPointDirections(kParticle.m_iIndex, pkNode->m_worldRotate.GetColumn(1),
                                       -pkNode->m_worldRotate.GetColumn(0));
    const float fGround = m_pkGroundPoint ? m_pkGroundPoint->y : pkNode->m_worldTranslate.y;
    kParticle.m_kPosition.y = fGround + TRACE_LIFT;
    m_bStartPending = false;
    if (m_bTransparentPending) {
        m_kStartColour.a = afSaved[0];
        m_kStartColourSpread.a = afSaved[1];
        m_kEndColour.a = afSaved[2];
        m_kEndColourSpread.a = afSaved[3];
        m_bTransparentPending = false;
    }
}
