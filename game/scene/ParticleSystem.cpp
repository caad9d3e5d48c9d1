// Particle systems with a scene node and drawn geometry, and the EMITTER form whose
// particles each carry a clone of another system.
#include "game/scene/ParticleSystem.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "game/scene/ParticleSystemFactory.h"
#include "game/scene/ParticleSystemManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Emitter clones are whole systems: their number and their particles in all are bounded
// so that a file cannot ask for millions of records.
constexpr int EMITTER_POOL_MAX = 256;
constexpr int EMITTER_RECORDS_MAX = 1 << 18;

ParticleEmitterGeometry* EmitterOf(BaseParticleSystem& kSystem)
{
    auto* pkSystem = dynamic_cast<ParticleSystem*>(&kSystem);
    return pkSystem ? dynamic_cast<ParticleEmitterGeometry*>(pkSystem->GetGeometry()) : nullptr;
}

// Places a clone's node at a point and recomputes its world transform.
void PlaceClone(BaseParticleSystem* pkClone, const NiVec3& kPosition)
{
    auto* pkDrawn = dynamic_cast<ParticleSystem*>(pkClone);
    if (!pkDrawn)
        return;
    pkDrawn->GetNode()->m_localTranslate = kPosition;
    pkDrawn->GetNode()->UpdateWorldTransform();
}

std::string Format(const char* pcFormat, const std::string& kA, const std::string& kB = {})
{
    char acText[1024];
    std::snprintf(acText, sizeof(acText), pcFormat, kA.c_str(), kB.c_str());
    return acText;
}

} // namespace

int MoveAndMeasureParticle(BaseParticleSystem& kSystem, Particle& kParticle)
{
    MoveParticle(kSystem, kParticle);
    auto& kDrawn = static_cast<ParticleSystem&>(kSystem);
    kDrawn.m_fLargestSquaredDistance =
        std::max(kDrawn.m_fLargestSquaredDistance, kParticle.m_kPosition.SqrLength());
    return 1;
}

int MoveEmitterParticle(BaseParticleSystem& kSystem, Particle& kParticle)
{
    MoveParticle(kSystem, kParticle);
    if (ParticleEmitterGeometry* pkEmitter = EmitterOf(kSystem))
        PlaceClone(pkEmitter->GetClone(kParticle.m_iIndex), kParticle.m_kPosition);
    return 1;
}

int RetireEmitterParticle(BaseParticleSystem& kSystem, Particle& kParticle)
{
    ParticleEmitterGeometry* pkEmitter = EmitterOf(kSystem);
    BaseParticleSystem* pkClone = pkEmitter ? pkEmitter->GetClone(kParticle.m_iIndex) : nullptr;
    if (!pkClone)
        return 1;
    if (pkClone->GetLiveCount() > 0) {
        pkClone->StopEmitting();
        return 0;
    }
    kSystem.GetManager().Remove(pkClone);
    return 1;
}

ParticleSystem::ParticleSystem(ParticleSystemManager& kManager) : BaseParticleSystem(kManager)
{
    m_spNode = new NiNode;
    ResetDefaults();
    RegisterKeys();
}

ParticleSystem::~ParticleSystem()
{
    // Node and shape leave the scene whoever deletes the system; an emitter's clones go
    // with its geometry.
    DetachFromScene();
    m_pkGeometry.reset();
}

const char* ParticleSystem::GetClassName() const
{
    return PARTICLE_CLASS_DRAWN;
}

int ParticleSystem::GetClassId() const
{
    return PARTICLE_ID_DRAWN;
}

void ParticleSystem::ResetDefaults()
{
    m_pkGeometry.reset();
    m_pkUpdateNode = m_spNode;
    m_kParentNodeName.clear();
    m_iUpdateParentNode = 0;
    m_kExtraVelocity = NiVec3();
    m_iAlphaBlending = -1;
    m_iAlphaTesting = 0;
    m_iSourceFactor = m_iDestinationFactor = m_iTestFunction = m_iTestReference = -1;
    m_kTexture.clear();
    m_iTextureMode = 0;
    m_iTextureFilter = m_iTextureApply = -1;
    m_iVertexColour = 0;
    m_iLightingMode = 0;
    m_iSourceMode = 1;
    m_fLargestSquaredDistance = 0.0f;
    m_pfnUpdate = MoveAndMeasureParticle;
    m_spNode->m_localTranslate = NiVec3();
    m_spNode->m_localRotate = m_spNode->m_worldRotate = NiMat3::Identity;
    m_spNode->m_fLocalScale = m_spNode->m_worldScale = 1.0f;
    m_spNode->m_worldTranslate = NiVec3();
}

void ParticleSystem::RegisterKeys()
{
    AddProperty("PARENT_NODE_NAME", ScriptBinding::BindString(&m_kParentNodeName));
    AddProperty("UPDATE_PARENT_NODE", ScriptBinding::BindInt(&m_iUpdateParentNode));
    AddProperty("LOCAL_TRANSLATE_POS", ScriptBinding::BindVec3(&m_spNode->m_localTranslate));
    AddProperty("TEXTURE", ScriptBinding::BindString(&m_kTexture));
    AddProperty("IS_TEXTURE_MODE", ScriptBinding::BindInt(&m_iTextureMode));
    AddProperty("TEXTURE_FILTER", ScriptBinding::BindInt(&m_iTextureFilter));
    AddProperty("TEXTURE_APPLY", ScriptBinding::BindInt(&m_iTextureApply));
    AddProperty("IS_ALPHA_BLENDING", ScriptBinding::BindInt(&m_iAlphaBlending));
    AddProperty("IS_ALPHA_TESTING", ScriptBinding::BindInt(&m_iAlphaTesting));
    AddProperty("ALPHA_SRC_FUNCT", ScriptBinding::BindInt(&m_iSourceFactor));
    AddProperty("ALPHA_DEST_FUNCT", ScriptBinding::BindInt(&m_iDestinationFactor));
    AddProperty("ALPHA_TEST_MODE", ScriptBinding::BindInt(&m_iTestFunction));
    AddProperty("ALPHA_TEST_VALUE", ScriptBinding::BindInt(&m_iTestReference));
    AddProperty("IS_VERTEX_COLOR", ScriptBinding::BindInt(&m_iVertexColour));
    AddProperty("VERTEX_COLOR_LIT_MODE", ScriptBinding::BindInt(&m_iLightingMode));
    AddProperty("VERTEX_COLOR_SRC_MODE", ScriptBinding::BindInt(&m_iSourceMode));
    AddProperty("SUB_PARTICLE_SYSTEM", ScriptBinding::BindString(&m_kSubSystemName));
}

void ParticleSystem::SetParticleCount(int iCount)
{
    BaseParticleSystem::SetParticleCount(iCount);
}

bool ParticleSystem::SetUpEmitter()
{
    if (m_kSubSystemName.empty()) {
        NiMessageBox(Format("You forgot to set 'SUB_PARTICLE_SYSTEM' in the config file of "
                            "Particle System '%s'\nThis Particle System will not have effect "
                            "in the scene for now.\n",
                            m_kName)
                         .c_str(),
                     "'SYSTEM_SHAPE_TYPE' ERROR");
        return false;
    }
    BaseParticleSystem* pkSub = m_kManager.FindByName(m_kSubSystemName);
    // A sub-system that is this system, another emitter or somebody's clone cannot be
    // copied safely (it would copy itself without end or lose its owner).
    if (pkSub && (pkSub == this || pkSub->m_iShape == SHAPE_EMITTER || pkSub->m_iClone == 1))
        pkSub = nullptr;
    if (!pkSub) {
        NiMessageBox(Format("You specified a sub particle system named '%s' that is not defined "
                            "yet while creating %s.\nParticle System will not be loaded.",
                            m_kSubSystemName, m_kName)
                         .c_str(),
                     "ERROR");
        return false;
    }
    m_iPoolSize = std::min(m_iPoolSize, EMITTER_POOL_MAX);
    m_iPoolSize = std::min(m_iPoolSize, EMITTER_RECORDS_MAX / std::max(pkSub->m_iPoolSize, 1));
    auto pkEmitter = std::make_unique<ParticleEmitterGeometry>(m_kManager);
    if (pkSub->GetClassId() == PARTICLE_ID_DRAWN) {
        auto* pkDrawnSub = static_cast<ParticleSystem*>(pkSub);
        pkDrawnSub->m_kParentNodeName.clear();
        pkDrawnSub->m_iUpdateParentNode = 0;
    }
    if (pkEmitter->CreateClones(m_iPoolSize, *pkSub) != 0)
        return false;
    m_pkGeometry = std::move(pkEmitter);
    m_pfnUpdate = MoveEmitterParticle;
    m_pfnDeath = RetireEmitterParticle;
    m_kManager.Remove(pkSub);
    return true;
}

bool ParticleSystem::FinishLoad()
{
    m_spNode->AssignName(m_kName.c_str());
    switch (m_iShape) {
    case SHAPE_POINT:
    case SHAPE_LINE:
    case SHAPE_CONNECTED_LINE:
        m_iPoolSize = std::min(m_iPoolSize, PARTICLE_LINE_POOL_MAX);
        m_pkGeometry = std::make_unique<ParticleLineGeometry>(m_iPoolSize);
        break;
    case SHAPE_QUAD:
    case SHAPE_QUAD_2SIDED:
        m_iPoolSize = std::min(m_iPoolSize, PARTICLE_QUAD_POOL_MAX);
        m_pkGeometry = std::make_unique<ParticleQuadGeometry>(m_iPoolSize, m_iShape == SHAPE_QUAD_2SIDED);
        break;
    case SHAPE_BILLBOARD:
        m_pkGeometry = std::make_unique<ParticleBillboardGeometry>(m_iPoolSize);
        break;
    case SHAPE_EMITTER:
        if (!SetUpEmitter())
            return false;
        break;
    case SHAPE_TRACE:
        // The trace made its own ribbon geometry before.
        if (!m_pkGeometry)
            return false;
        m_iPoolSize = std::min(m_iPoolSize, m_pkGeometry->GetPoolSize());
        break;
    default:
        // A shape without geometry: the system could never be seen.
        return false;
    }
    NiGeometry* pkObject = m_pkGeometry->GetObject();
    pkObject->AssignName((m_kName + "_PGeom").c_str());
    NiNode* pkRoot = m_kManager.GetRoot();
    if (pkRoot)
        pkRoot->InsertChild(pkObject, false);
    pkObject->ModelData()->m_bound = NiBoundSphere(NiVec3(), 0.0f);
    BaseParticleSystem::FinishLoad();
    AttachToScene();
    if (pkRoot) {
        pkRoot->RefreshPropertyState();
        pkRoot->RefreshEffectState();
    }
    return true;
}

void ParticleSystem::AttachToScene()
{
    NiNode* pkRoot = m_kManager.GetRoot();
    NiNode* pkParent = nullptr;
    if (!m_kParentNodeName.empty() && pkRoot)
        pkParent = NiCastTo<NiNode>(pkRoot->FindObjectNamed(m_kParentNodeName.c_str()));
    if (pkParent) {
        m_pkUpdateNode = pkParent;
        pkParent->InsertChild(m_spNode, false);
    } else {
        if (pkRoot)
            pkRoot->InsertChild(m_spNode, false);
        m_pkUpdateNode = m_spNode;
        m_iUpdateParentNode = 0;
    }
    m_pkGeometry->SetScale(m_fParticleScale);
    BuildProperties();
    m_pkGeometry->SetActiveCount(0);
}

void ParticleSystem::BuildProperties()
{
    NiGeometry* pkObject = m_pkGeometry->GetObject();
    if (!m_kTexture.empty()) {
        NiRef<NiTextureProperty> spTexture = new NiTextureProperty;
        IParticleTextureSource* pkSource = m_kManager.GetTextureSource();
        spTexture->SetImage(pkSource ? pkSource->GetTexture(m_kTexture.c_str()) : nullptr);
        pkObject->AttachProperty(spTexture);
    }
    if (m_iTextureMode == 1) {
        NiRef<NiTextureModeProperty> spMode = new NiTextureModeProperty;
        spMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
        spMode->SetClampMode(NiTextureModeProperty::WRAP_S_WRAP_T);
        spMode->SetL(0);
        spMode->SetK(-75);
        if (m_iTextureApply >= 0 && m_iTextureApply <= 4)
            spMode->SetApplyMode(static_cast<NiTextureModeProperty::ApplyMode>(m_iTextureApply));
        spMode->SetFilterMode(m_iTextureFilter >= 0 && m_iTextureFilter <= 5
                                  ? static_cast<NiTextureModeProperty::FilterMode>(m_iTextureFilter)
                                  : NiTextureModeProperty::FILTER_BILERP);
        pkObject->AttachProperty(spMode);
    }
    if (m_iAlphaBlending == 1 || m_iAlphaTesting == 1) {
        NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
        spAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        spAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
        spAlpha->SetAlphaBlending(false);
        spAlpha->SetAlphaTesting(false);
        spAlpha->SetTestMode(NiAlphaProperty::TEST_ALWAYS);
        spAlpha->SetTestRef(0);
        if (m_iAlphaBlending == 1) {
            spAlpha->SetAlphaBlending(true);
            if (m_iSourceFactor >= 0 && m_iSourceFactor <= 10)
                spAlpha->SetSrcBlendMode(static_cast<NiAlphaProperty::AlphaFunction>(m_iSourceFactor));
            if (m_iDestinationFactor >= 0 && m_iDestinationFactor <= 10)
                spAlpha->SetDestBlendMode(
                    static_cast<NiAlphaProperty::AlphaFunction>(m_iDestinationFactor));
        }
        if (m_iAlphaTesting == 1) {
            spAlpha->SetAlphaTesting(true);
            if (m_iTestFunction >= 0 && m_iTestFunction <= 7)
                spAlpha->SetTestMode(static_cast<NiAlphaProperty::TestFunction>(m_iTestFunction));
            if (m_iTestReference >= 0 && m_iTestReference <= 255)
                spAlpha->SetTestRef(static_cast<uint8_t>(m_iTestReference));
        }
        pkObject->AttachProperty(spAlpha);
    }
    if (m_iVertexColour == 1) {
        NiRef<NiVertexColorProperty> spColour = new NiVertexColorProperty;
        spColour->SetSourceMode(m_iSourceMode >= 0 && m_iSourceMode <= 2
                                    ? static_cast<NiVertexColorProperty::SourceVertexMode>(m_iSourceMode)
                                    : NiVertexColorProperty::SOURCE_EMISSIVE);
        spColour->SetLightingMode(m_iLightingMode == 0 || m_iLightingMode == 1
                                      ? static_cast<NiVertexColorProperty::LightingMode>(m_iLightingMode)
                                      : NiVertexColorProperty::LIGHTING_E);
        pkObject->AttachProperty(spColour);
    }
    NiRef<NiZBufferProperty> spDepth = new NiZBufferProperty;
    spDepth->SetZBufferTest(true);
    spDepth->SetZBufferWrite(false);
    pkObject->AttachProperty(spDepth);
}

void ParticleSystem::InitParticle(Particle& kParticle)
{
    BaseParticleSystem::InitParticle(kParticle);
    const NiVec3& kOrigin = m_spNode->m_worldTranslate;
    kParticle.m_kPosition = kParticle.m_kPreviousPosition = kParticle.m_kBirthPosition = kOrigin;
    kParticle.m_fBirthTime = GetClock().m_fTime;
    NiMat3 kInverse;
    if (m_spNode->m_worldRotate.Inverse(kInverse))
        kParticle.m_kInitialVelocity = NiMat3::VectorTimes(kParticle.m_kInitialVelocity, kInverse);
    kParticle.m_kInitialVelocity = kParticle.m_kInitialVelocity + m_kExtraVelocity;
    kParticle.m_kVelocity = kParticle.m_kInitialVelocity;
    if (m_iShape == SHAPE_EMITTER) {
        if (ParticleEmitterGeometry* pkEmitter = EmitterOf(*this)) {
            if (BaseParticleSystem* pkClone = pkEmitter->GetClone(kParticle.m_iIndex)) {
                m_kManager.Add(pkClone);
                // Only the emission switch: a trace clone does not begin a new trace here.
                pkClone->m_iEmitting = 1;
                PlaceClone(pkClone, kParticle.m_kPosition);
            }
        }
    }
}

void ParticleSystem::Update(float fTime)
{
    m_fLargestSquaredDistance = 0.0f;
    BaseParticleSystem::Update(fTime);
    if (GetLiveCount() == 0 || !m_pkGeometry)
        return;
    m_pkGeometry->SetActiveCount(GetLiveCount());
    m_pkGeometry->Fill(GetLiveHead());
    NiGeometryData* pkData = m_pkGeometry->GetData();
    pkData->MarkChanged();
    pkData->m_bound = NiBoundSphere(NiVec3(), std::sqrt(m_fLargestSquaredDistance));
    m_pkGeometry->GetObject()->UpdateSubtree(fTime);
    if (m_iUpdateParentNode && m_pkUpdateNode)
        m_pkUpdateNode->UpdateSubtree(fTime);
    else
        m_spNode->UpdateSubtree(fTime);
}

void ParticleSystem::KillAll()
{
    BaseParticleSystem::KillAll();
    if (m_pkGeometry)
        m_pkGeometry->SetActiveCount(0);
}

void ParticleSystem::Detach()
{
    if (m_iClone == 1)
        return;
    DetachFromScene();
}

void ParticleSystem::DetachFromScene()
{
    if (NiNode* pkParent = m_spNode->GetParent())
        pkParent->RemoveChild(m_spNode);
    if (m_pkGeometry) {
        NiGeometry* pkObject = m_pkGeometry->GetObject();
        if (NiNode* pkParent = pkObject->GetParent())
            pkParent->RemoveChild(pkObject);
    }
}
