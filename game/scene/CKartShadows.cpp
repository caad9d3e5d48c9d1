// Kart shadow quad: geometry, properties, bound upkeep and hiding of frozen karts.
#include "game/scene/CKartShadows.h"

#include <algorithm>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiTriShapeData.h"

namespace {

constexpr float SHADOW_ALPHA = 0.6f;
constexpr const char* SHADOW_TEXTURES[] = {"data\\Kart\\k_SHADOW_100cc.tga",
                                           "data\\Kart\\k_SHADOW_125cc.tga",
                                           "data\\Kart\\k_SHADOW_250cc.tga"};

}  // namespace

CKartShadows::CKartShadows(int iKartIndex, NiNode* pkParent, const KartSceneLinks& kLinks)
    : m_pkParent(pkParent), m_iKartIndex(iKartIndex), m_kLinks(kLinks) {}

CKartShadows::~CKartShadows() {
    if (m_spPlane && m_spPlane->GetParent()) m_spPlane->GetParent()->RemoveChild(m_spPlane);
}

NiVec3* CKartShadows::GetPoints() const {
    return m_spPlane ? m_spPlane->ModelData()->GetVertices() : nullptr;
}

void CKartShadows::Load() {
    if (!m_pkParent || m_spPlane) return;
    auto* pkPoints = new NiVec3[POINT_COUNT]{
        {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}};
    auto* pkColors = new NiRgba[POINT_COUNT];
    for (int i = 0; i < POINT_COUNT; ++i) pkColors[i] = NiRgba(1, 1, 1, SHADOW_ALPHA);
    auto* pkUv = new NiVec2[POINT_COUNT]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto* pusTriangles = new uint16_t[6]{0, 2, 1, 0, 3, 2};
    m_spPlane = new NiTriShape(POINT_COUNT, pkPoints, nullptr, pkColors, pkUv, 2, pusTriangles);
    m_spPlane->AssignName("ShadowPlane");
    m_spPlane->m_localTranslate = NiVec3(0, 0.01f, 0);

    const int iClass = std::clamp(m_kLinks.iKartClass, 0, 2);
    NiRef<NiTextureProperty> spTexture = new NiTextureProperty;
    if (m_kLinks.pkTextures) spTexture->SetImage(m_kLinks.pkTextures->GetTexture(SHADOW_TEXTURES[iClass]));
    m_spPlane->AttachProperty(spTexture);
    NiRef<NiTextureModeProperty> spMode = new NiTextureModeProperty;
    spMode->SetFlags(2);  // modulate, every other field 0
    spMode->SetL(0);
    spMode->SetK(-75);
    m_spPlane->AttachProperty(spMode);
    NiRef<NiVertexColorProperty> spColors = new NiVertexColorProperty;
    spColors->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    spColors->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    m_spPlane->AttachProperty(spColors);

    m_pkParent->InsertChild(m_spPlane);
    NiAVObject* pkChassis = m_pkParent->FindObjectNamed("chassis");
    m_kBound.radius = pkChassis ? pkChassis->GetWorldBound()->radius : 1.0f;
    m_kBound.unset = 0;
    m_spPlane->RefreshPropertyState();
    m_spPlane->UpdateSubtree(0.0f);
    m_bEnabled = true;
}

void CKartShadows::Start() {
    if (!m_spPlane) return;
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spAlpha->SetAlphaBlending(true);
    spAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    spAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    spAlpha->SetAlphaTesting(true);
    spAlpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
    spAlpha->SetTestRef(8);
    spAlpha->SetNoSorter(true);
    m_spPlane->AttachProperty(spAlpha);
    NiRef<NiZBufferProperty> spDepth = new NiZBufferProperty;
    spDepth->SetZBufferTest(true);
    spDepth->SetZBufferWrite(false);
    m_spPlane->AttachProperty(spDepth);
    m_spPlane->RefreshPropertyState();
}

void CKartShadows::Update(float) {
    if (!m_spPlane) return;
    const NiVec3* pkPoints = GetPoints();
    NiVec3 kSum;
    for (int i = 0; i < POINT_COUNT; ++i) kSum = kSum + pkPoints[i];
    m_kBound.centre = kSum * (1.0f / POINT_COUNT);
    NiGeometryData* pkData = m_spPlane->ModelData();
    pkData->GetBound() = m_kBound;
    pkData->MarkChanged();
}

void CKartShadows::SetVisible(bool bVisible) {
    if (!m_bEnabled || bVisible == m_bVisible) return;
    m_bVisible = bVisible;
    // A frozen kart's physics no longer writes the points: its shadow goes out of sight.
    if (!bVisible && m_spPlane && m_kLinks.pkPhysics &&
        m_kLinks.pkPhysics->IsKartFrozen(m_iKartIndex)) {
        NiVec3* pkPoints = GetPoints();
        for (int i = 0; i < POINT_COUNT; ++i) pkPoints[i] = NiVec3(0, FROZEN_HEIGHT, 0);
        Update(0.0f);
    }
}

void CKartShadows::SetEnabled(bool bEnabled) {
    if (!bEnabled) SetVisible(false);
    m_bEnabled = bEnabled;
}
