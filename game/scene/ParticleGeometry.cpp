// Particle geometry adapters: the per-frame writing of live particles into engine shapes.
#include "game/scene/ParticleGeometry.h"

#include "engine/core/NiMemory.h"
#include "engine/render/NiCamera.h"
#include "game/scene/BaseParticleSystem.h"
#include "game/scene/ParticleSystemFactory.h"
#include "game/scene/ParticleSystemManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const NiRgba WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const NiVec2 QUAD_TEXTURE[6] = {{0, 1}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};

NiVec3 Unit(NiVec3 kVector)
{
    kVector.FastNormalize();
    return kVector;
}

template <class T>
T* FilledArray(size_t uiCount, const T& kValue)
{
    T* pArray = NiAllocArray<T>(std::max<size_t>(uiCount, 1));
    std::fill(pArray, pArray + std::max<size_t>(uiCount, 1), kValue);
    return pArray;
}

} // namespace

ParticleGeometry::~ParticleGeometry() = default;

// --- Segments.

ParticleLineGeometry::ParticleLineGeometry(int iPool)
{
    m_iPool = std::clamp(iPool, 0, PARTICLE_LINE_POOL_MAX);
    // Room for one segment at least: an empty pool still gets drawable arrays.
    const size_t uiVertices = 2u * static_cast<size_t>(std::max(m_iPool, 1));
    NiVec2* pkTexture = NiAllocArray<NiVec2>(uiVertices);
    uint8_t* pucFlags = NiAllocArray<uint8_t>(uiVertices);
    for (size_t i = 0; i < uiVertices; ++i) {
        pkTexture[i] = (i % 2) ? NiVec2(1, 0) : NiVec2(0, 0);
        pucFlags[i] = (i % 2) ? 0 : 1;
    }
    m_spObject = new NiLines(static_cast<uint16_t>(uiVertices), FilledArray(uiVertices, NiVec3()),
                             FilledArray(uiVertices, WHITE), pkTexture, pucFlags);
}

void ParticleLineGeometry::SetActiveCount(int iCount)
{
    NiLinesData* pkData = LinesData();
    iCount = std::clamp(iCount, 0, m_iPool);
    const uint16_t usVertices = static_cast<uint16_t>(iCount ? 2 * iCount : 1);
    pkData->SetArrays(usVertices, pkData->m_pVertex, nullptr, pkData->m_pColor,
                      pkData->m_pTexture);
}

int ParticleLineGeometry::GetActiveCount() const
{
    return LinesData()->GetVertexCount() / 2;
}

void ParticleLineGeometry::Fill(const Particle* pkFront)
{
    NiLinesData* pkData = LinesData();
    const int iSlots = pkData->GetVertexCount() / 2;
    int i = 0;
    for (const Particle* p = pkFront; p && i < iSlots; p = p->m_pNext, ++i) {
        pkData->m_pFlags[2 * i] = 1;
        pkData->m_pFlags[2 * i + 1] = 0;
        pkData->m_pVertex[2 * i] = p->m_kPreviousPosition;
        pkData->m_pVertex[2 * i + 1] =
            p->m_kPreviousPosition + Unit(p->m_kPosition - p->m_kPreviousPosition) * p->m_fSize;
        pkData->m_pColor[2 * i] = p->m_kPreviousColour;
        pkData->m_pColor[2 * i + 1] = p->m_kColour;
    }
}

// --- Quads.

void TwoSidedParticleTriangles::DrawSelf(NiCamera* pkCamera)
{
    NiTrianglesData* pkData = TrianglesData();
    NiRender* pkRender = RendererOf(pkCamera);
    if (!pkData || !pkRender)
        return;
    if (OfferToAccumulator(pkRender))
        return;
    const uint16_t usTriangles = pkData->ActiveTriangleCount();
    if (pkData->m_pNormal) {
        // Column 0 of the camera's world rotation is its view direction.
        const NiVec3 kToViewer = -pkCamera->m_worldRotate.GetColumn(0);
        for (uint32_t i = 0; i < 3u * usTriangles; ++i)
            pkData->m_pNormal[i] = kToViewer;
        pkData->MarkChanged();
    }
    SubmitPlanesAndTransform(pkCamera, pkRender);
    DrawData(pkRender, pkData, *GetWorldBound());
    CountDrawn(usTriangles, 3u * usTriangles);
}

ParticleQuadGeometry::ParticleQuadGeometry(int iPool, bool bTwoSided)
{
    m_iPool = std::clamp(iPool, 0, PARTICLE_QUAD_POOL_MAX);
    const size_t uiSlots = static_cast<size_t>(std::max(m_iPool, 1));
    NiVec2* pkTexture = NiAllocArray<NiVec2>(6 * uiSlots);
    for (size_t i = 0; i < 6 * uiSlots; ++i)
        pkTexture[i] = QUAD_TEXTURE[i % 6];
    NiVec3* pkVertex = FilledArray(6 * uiSlots, NiVec3());
    NiVec3* pkNormal = FilledArray(6 * uiSlots, NiVec3());
    NiRgba* pkColour = FilledArray(6 * uiSlots, WHITE);
    const uint16_t usTriangles = static_cast<uint16_t>(2 * uiSlots);
    if (bTwoSided)
        m_spObject = new TwoSidedParticleTriangles(pkVertex, pkNormal, pkColour, pkTexture, usTriangles);
    else
        m_spObject = new NiTriangles(pkVertex, pkNormal, pkColour, pkTexture, usTriangles);
    SetActiveCount(0);
}

void ParticleQuadGeometry::SetActiveCount(int iCount)
{
    TrianglesData()->ChangeActiveTriangleCount(
        static_cast<uint16_t>(2 * std::clamp(iCount, 0, m_iPool)));
}

int ParticleQuadGeometry::GetActiveCount() const
{
    return TrianglesData()->ActiveTriangleCount() / 2;
}

void ParticleQuadGeometry::SetScale(float)
{
    m_spObject->m_fLocalScale = 1.0f;
}

void ParticleQuadGeometry::Fill(const Particle* pkFront)
{
    NiTrianglesData* pkData = TrianglesData();
    const int iSlots = GetActiveCount();
    int i = 0;
    for (const Particle* p = pkFront; p && i < iSlots; p = p->m_pNext, ++i) {
        const NiVec3 kSide = Unit(p->m_kVelocity.Cross(NiVec3(0, 1, 0))) * p->m_fSize;
        const NiVec3 kForward = Unit(p->m_kVelocity) * p->m_fSize;
        NiVec3* v = pkData->m_pVertex + 6 * i;
        v[0] = p->m_kPosition + kSide;
        v[1] = p->m_kPosition;
        v[2] = p->m_kPosition + kForward;
        v[3] = p->m_kPosition + kForward;
        v[4] = p->m_kPosition + kForward + kSide;
        v[5] = p->m_kPosition + kSide;
        std::fill(pkData->m_pColor + 6 * i, pkData->m_pColor + 6 * i + 6, p->m_kColour);
    }
    WriteNormals();
}

void ParticleQuadGeometry::WriteNormals()
{
    NiTrianglesData* pkData = TrianglesData();
    const uint16_t usTriangles = pkData->ActiveTriangleCount();
    for (uint16_t t = 0; t < usTriangles; ++t) {
        const NiVec3* v = pkData->m_pVertex + 3 * t;
        const NiVec3 kNormal = Unit((v[1] - v[0]).Cross(v[2] - v[0]));
        pkData->m_pNormal[3 * t] = pkData->m_pNormal[3 * t + 1] = pkData->m_pNormal[3 * t + 2] =
            kNormal;
    }
}

// --- Billboards.

ParticleBillboardGeometry::ParticleBillboardGeometry(int iPool)
{
    m_iPool = std::clamp(iPool, 0, PARTICLE_POOL_MAX);
    const size_t uiSlots = static_cast<size_t>(std::max(m_iPool, 1));
    m_spObject = new NiParticles(static_cast<uint16_t>(uiSlots), FilledArray(uiSlots, NiVec3()),
                                 nullptr, FilledArray(uiSlots, WHITE));
    SetActiveCount(0);
}

void ParticleBillboardGeometry::SetActiveCount(int iCount)
{
    ParticlesData()->m_usActive = static_cast<uint16_t>(std::clamp(iCount, 0, m_iPool));
}

int ParticleBillboardGeometry::GetActiveCount() const
{
    return ParticlesData()->m_usActive;
}

void ParticleBillboardGeometry::SetScale(float fScale)
{
    ParticlesData()->m_fRadius = fScale;
}

void ParticleBillboardGeometry::Fill(const Particle* pkFront)
{
    NiParticlesData* pkData = ParticlesData();
    const int iSlots = GetActiveCount();
    int i = 0;
    for (const Particle* p = pkFront; p && i < iSlots; p = p->m_pNext, ++i) {
        pkData->m_pVertex[i] = p->m_kPosition;
        pkData->m_pColor[i] = p->m_kColour;
        if (pkData->m_pSizes)
            pkData->m_pSizes[i] = p->m_fSize;
    }
}

// --- Emitter.

ParticleEmitterGeometry::ParticleEmitterGeometry(ParticleSystemManager& kManager)
    : m_kManager(kManager)
{
    m_spObject = new NiParticles(new NiParticlesData);
}

ParticleEmitterGeometry::~ParticleEmitterGeometry()
{
    for (auto& pkClone : m_kClones) {
        if (!pkClone)
            continue;
        pkClone->m_iClone = 0;
        m_kManager.Unlink(pkClone.get());
        pkClone->Detach();
        pkClone.reset();
    }
}

void ParticleEmitterGeometry::SetActiveCount(int iCount)
{
    static_cast<NiParticles*>(GetObject())->ParticlesData()->m_usActive = 0;
    m_iActive = iCount;
}

void ParticleEmitterGeometry::SetScale(float fScale)
{
    static_cast<NiParticles*>(GetObject())->ParticlesData()->m_fRadius = fScale;
}

int ParticleEmitterGeometry::CreateClones(int iCount, BaseParticleSystem& kSubSystem)
{
    ParticleSystemCreator pfnCreate = ParticleSystemFactory::Get().Find(kSubSystem.GetClassName());
    if (!pfnCreate)
        return -1;
    m_kClones.clear();
    m_kClones.reserve(static_cast<size_t>(std::max(iCount, 0)));
    for (int i = 0; i < iCount; ++i) {
        std::unique_ptr<BaseParticleSystem> pkClone(pfnCreate(m_kManager));
        pkClone->CopyPropertiesFrom(kSubSystem);
        char acName[64];
        std::snprintf(acName, sizeof(acName), ":%d", i);
        pkClone->m_kName = kSubSystem.m_kName + acName;
        pkClone->m_iClone = 1;
        pkClone->m_iAutoDestroy = 0;
        if (!pkClone->FinishLoad())
            return -1;
        m_kClones.push_back(std::move(pkClone));
    }
    return 0;
}

BaseParticleSystem* ParticleEmitterGeometry::GetClone(int i) const
{
    return i >= 0 && i < GetCloneCount() ? m_kClones[static_cast<size_t>(i)].get() : nullptr;
}

// --- Trace ribbon.

ParticleTraceGeometry::ParticleTraceGeometry(int iPool)
    : ParticleQuadGeometry(iPool, false),
      m_kSides(static_cast<size_t>(std::max(m_iPool, 1)), NiVec3(0, 1, 0)),
      m_kBacks(static_cast<size_t>(std::max(m_iPool, 1)), NiVec3(1, 0, 0))
{
}

void ParticleTraceGeometry::SetPointDirections(int iIndex, const NiVec3& kSide, const NiVec3& kBack)
{
    if (iIndex < 0 || iIndex >= static_cast<int>(m_kSides.size()))
        return;
    const float fLength = std::sqrt(kSide.SqrLength());
    m_kSides[static_cast<size_t>(iIndex)] = fLength > 0.000001f ? kSide * (1.0f / fLength) : NiVec3();
    m_kBacks[static_cast<size_t>(iIndex)] = kBack;
}

void ParticleTraceGeometry::Fill(const Particle* pkFront)
{
    NiTrianglesData* pkData = TrianglesData();
    const int iSlots = m_iPool;
    int iSegments = 0;
    for (const Particle* n = pkFront; n && n->m_pNext && iSegments < iSlots; n = n->m_pNext) {
        if (n->m_iTraceStart)
            continue;
        const Particle* o = n->m_pNext;
        const size_t uiN = static_cast<size_t>(n->m_iIndex);
        const size_t uiO = static_cast<size_t>(o->m_iIndex);
        const NiVec3 hN = m_kSides[uiN] * (0.5f * n->m_fSize);
        const NiVec3 hO = m_kSides[uiO] * (0.5f * o->m_fSize);
        NiVec3* v = pkData->m_pVertex + 6 * iSegments;
        v[0] = n->m_kPosition + hN;
        v[1] = n->m_kPosition - hN;
        v[2] = o->m_kPosition - hO;
        v[3] = o->m_kPosition - hO;
        v[4] = o->m_kPosition + hO;
        v[5] = n->m_kPosition + hN;
        NiRgba* c = pkData->m_pColor + 6 * iSegments;
        c[0] = c[1] = c[5] = n->m_kColour;
        c[2] = c[3] = c[4] = o->m_kColour;
        const NiVec3 kNormal = (m_kBacks[uiN] + m_kBacks[uiO]) * 0.5f;
        std::fill(pkData->m_pNormal + 6 * iSegments, pkData->m_pNormal + 6 * iSegments + 6, kNormal);
        ++iSegments;
    }
    SetActiveCount(iSegments);
}
