#include "game/scene/CTrackBillboards.h"

#include <algorithm>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiBillboardNode.h"
#include "engine/core/NiDitherProperty.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/render/NiRender.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "game/scene/CRaceCamera.h"
#include "game/scene/CTextureModeSwitcher.h"
#include "platform/win32/Crt.h"

namespace {

// A random integer 0..32767 times this gives a phase from 0 to 3.
constexpr float PHASE_SCALE = 0.00009155553f;
constexpr float SPIN_PER_UNIT = 0.06f;

}  // namespace

CTrackBillboards::CTrackBillboards(CRaceCamera* pkCamera, NiRender* pkRenderer, int iTrackIndex)
    : m_pkCamera(pkCamera), m_pkRenderer(pkRenderer), m_iTrackIndex(iTrackIndex)
{
    m_spRoot = new NiNode();
    m_spRoot->AssignName("Billboards");
    if (m_pkCamera)
        m_pkCamera->SetOverlayScene(m_spRoot);
    SetupProperties(m_spRoot, true);
}

CTrackBillboards::~CTrackBillboards()
{
    if (m_pkCamera && m_pkCamera->GetOverlayScene() == m_spRoot)
        m_pkCamera->SetOverlayScene(nullptr);
}

void CTrackBillboards::SetupProperties(NiAVObject* pkObject, bool bAdditive)
{
    if (!pkObject)
        return;
    auto* pkDither = new NiDitherProperty();
    pkDither->SetDithering(true);
    pkObject->AttachProperty(pkDither);
    auto* pkMode = new NiTextureModeProperty();
    pkMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
    pkMode->SetFilterMode(NiTextureModeProperty::FILTER_BILERP_MIPNEAREST);
    pkMode->SetClampMode(NiTextureModeProperty::WRAP_S_WRAP_T);
    pkObject->AttachProperty(pkMode);
    auto* pkAlpha = new NiAlphaProperty();
    pkAlpha->SetAlphaBlending(true);
    pkAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCCOLOR);
    pkAlpha->SetDestBlendMode(bAdditive ? NiAlphaProperty::ALPHA_ONE : NiAlphaProperty::ALPHA_INVSRCCOLOR);
    pkAlpha->SetAlphaTesting(true);
    pkAlpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
    pkAlpha->SetTestRef(4);
    pkObject->AttachProperty(pkAlpha);
    auto* pkDepth = new NiZBufferProperty();
    pkDepth->SetZBufferTest(true);
    pkDepth->SetZBufferWrite(false);
    pkObject->AttachProperty(pkDepth);
}

NiBillboardNode* CTrackBillboards::AddBillboard(NiNode* pkModel)
{
    if (!pkModel)
        return nullptr;
    NiRef<NiAVObject> spChild = pkModel->GetChildCount() > 0 ? pkModel->GetChildAt(0) : nullptr;
    if (!spChild)
        return nullptr;
    auto* pkBillboard = new NiBillboardNode();
    pkBillboard->SetMode(NiBillboardNode::RIGID_FACE_CAMERA);
    pkBillboard->m_localTranslate = pkModel->m_worldTranslate;
    m_spRoot->InsertChild(pkBillboard);

    pkModel->RemoveChild(spChild);
    pkBillboard->InsertChild(spChild);
    NiRef<NiNode> spModel = pkModel;
    if (NiNode* pkParent = pkModel->GetParent()) {
        pkParent->RemoveChild(pkModel);
        // Updated once in Finish: the parent is often the whole track.
        if (std::find(m_kLeftParents.begin(), m_kLeftParents.end(), pkParent) == m_kLeftParents.end())
            m_kLeftParents.emplace_back(pkParent);
    }
    // The overlay root's blending and depth state apply to the billboard.
    spChild->DetachPropertyOfType(NiProperty::ALPHA);
    spChild->DetachPropertyOfType(NiProperty::ZBUFFER);

    const float fPhase = static_cast<float>(CrtRand()) * PHASE_SCALE;
    m_kEntries.emplace_back(pkBillboard, fPhase);
    return pkBillboard;
}

void CTrackBillboards::Finish()
{
    // A parent below another one is updated with it.
    auto IsBelowAnother = [this](NiNode* pkParent) {
        for (NiNode* pkAbove = pkParent->GetParent(); pkAbove; pkAbove = pkAbove->GetParent()) {
            for (const NiRef<NiNode>& spOther : m_kLeftParents)
                if (spOther == pkAbove)
                    return true;
        }
        return false;
    };
    for (const NiRef<NiNode>& spParent : m_kLeftParents)
        if (!IsBelowAnother(spParent))
            spParent->UpdateSubtree(0.0f);
    m_kLeftParents.clear();
    if (m_pkRenderer && !(m_pkRenderer->GetCapabilityFlags() & NiD3DRender::CAPS_TRUE_COLOUR)) {
        CTextureModeSwitcher kSwitcher(m_spRoot);
        kSwitcher.SwitchSubtree(m_spRoot, NiImage::TEX_RGBA5551, NiImage::TEX_RGBA8888);
    }
    m_spRoot->UpdateSubtree(0.0f);
    m_spRoot->RefreshPropertyState();
}

void CTrackBillboards::Update(float /*fTime*/)
{
    if (IsStillTrack(m_iTrackIndex) || !m_pkCamera)
        return;
    const NiVec3& kEye = m_pkCamera->m_worldTranslate;
    const float fAngle = (kEye.x + kEye.y + kEye.z) * SPIN_PER_UNIT;
    for (const auto& [pkBillboard, fPhase] : m_kEntries) {
        if (NiAVObject* pkChild = pkBillboard->GetChildCount() > 0 ? pkBillboard->GetChildAt(0) : nullptr)
            pkChild->m_localRotate.MakeZRotation(fAngle + fPhase);
    }
    m_spRoot->UpdateSubtree(0.0f);
}
