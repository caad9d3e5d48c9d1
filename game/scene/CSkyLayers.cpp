#include "game/scene/CSkyLayers.h"

#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "game/scene/CTextureCache.h"
#include "game/scene/SceneGraphHelpers.h"

void CSkyLayers::Load()
{
    m_pkLayer1 = NiCastTo<NiNode>(FindNodeByName(m_pkTrackRoot, "sky"));
    if (!m_pkLayer1)
        m_pkLayer1 = NiCastTo<NiNode>(FindNodeByName(m_pkTrackRoot, "sky01"));
    m_pkLayer2 = NiCastTo<NiNode>(FindNodeByName(m_pkTrackRoot, "sky02"));
    MoveToSkyScene(m_pkLayer1);
    MoveToSkyScene(m_pkLayer2);
    m_bPaused = false;
    m_fSkyTime = 0.0f;
}

void CSkyLayers::Start()
{
    NiRef<NiZBufferProperty> spDepth = new NiZBufferProperty();
    spDepth->SetZBufferTest(false);
    spDepth->SetZBufferWrite(false);
    for (NiNode* pkLayer : {m_pkLayer1, m_pkLayer2}) {
        if (pkLayer) {
            pkLayer->AttachProperty(spDepth);
            pkLayer->RefreshPropertyState();
        }
    }
}

void CSkyLayers::Update(float fFrameTime)
{
    if (!m_bPaused)
        m_fSkyTime += fFrameTime;
}

void CSkyLayers::MoveToSkyScene(NiAVObject* pkObject)
{
    if (!pkObject || !m_pkSkyScene)
        return;
    const NiMat3 kRotate = pkObject->m_worldRotate;
    const NiVec3 kTranslate = pkObject->m_worldTranslate;
    NiRef<NiAVObject> spKeep = pkObject;
    if (NiNode* pkParent = pkObject->GetParent())
        pkParent->RemoveChild(pkObject);
    m_pkSkyScene->InsertChild(pkObject);
    pkObject->m_localTranslate = kTranslate;
    pkObject->m_localRotate = kRotate;
    m_pkSkyScene->UpdateSubtree(0.0f);
    m_pkSkyScene->RefreshPropertyState();
}

void CSkyLayers::UseFogSky()
{
    if (!m_pkLayer1)
        return;
    auto* pkTexture = static_cast<NiTextureProperty*>(
        m_pkLayer1->FindPropertyOfType(NiProperty::TEXTURE));
    if (!pkTexture)
        return;
    const std::string kFile = m_kTracksFolder + "m_skybrumeux_v01.nif";
    pkTexture->SetImage(CTextureCache::Get().GetTexture(kFile.c_str()));
    m_pkLayer1->RefreshPropertyState();
}
