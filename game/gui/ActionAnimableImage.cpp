// ActionAnimableImage: image animation on the owner's texture.
#include "game/gui/ActionAnimableImage.h"

#include <algorithm>

#include "engine/core/NiTimeController.h"
#include "game/gui/BaseGUI.h"
#include "game/gui/CScreenManager.h"
#include "game/scene/CTextureCache.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32File.h"

ActionAnimableImage::ActionAnimableImage()
{
    AddProperty("tick", ScriptBinding::BindFloat(&m_fTick));
    AddProperty("delay_start", ScriptBinding::BindFloat(&m_fDelayStart));
    AddProperty("list", ScriptBinding::BindStringList(&m_kList));
    AddProperty("wildcard", ScriptBinding::BindString(&m_kWildcard));
}

ActionAnimableImage::~ActionAnimableImage()
{
    // The owner's texture property may outlive this action: it lets go of the controller.
    if (m_spFlip && m_spTexture && m_spFlip->GetTarget() == m_spTexture)
        m_spTexture->UnlinkController(m_spFlip);
}

const char* ActionAnimableImage::GetClassName() const
{
    return "ActionAnimableImage";
}

bool ActionAnimableImage::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionAnimableImage" || Action::IsKindOf(kClassName);
}

std::vector<std::string> ActionAnimableImage::ExpandWildcard(const std::string& kPattern)
{
    const size_t uiSlash = kPattern.find_last_of("/\\");
    const std::string kFolder = uiSlash == std::string::npos ? std::string() : kPattern.substr(0, uiSlash + 1);
    std::vector<std::string> kNames;
    WIN32_FIND_DATAA kFound{};
    HANDLE hFind = FindFirstFileA(kPattern.c_str(), &kFound);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            kNames.emplace_back(kFound.cFileName);
        } while (FindNextFileA(hFind, &kFound));
        FindClose(hFind);
    }
    // std::string orders by the bytes taken as unsigned.
    std::sort(kNames.begin(), kNames.end());
    for (std::string& kName : kNames)
        kName = kFolder + kName;
    return kNames;
}

void ActionAnimableImage::OnSceneLoaded()
{
    m_spFlip = new NiFlipController;
    if (!m_kWildcard.empty())
        for (const std::string& kName : ExpandWildcard(m_kWildcard))
            m_kList.Add(kName);
    NiRender* pkRenderer = GetScreenManager()->GetRenderer();
    m_kImages.clear();
    for (int i = 0; i < m_kList.GetCount(); ++i) {
        NiImage* pkImage = CTextureCache::Get().GetTexture(m_kList[i].c_str());
        if (pkImage && pkRenderer)
            pkRenderer->LoadTexture(pkImage, true, false);
        m_kImages.emplace_back(pkImage);
        m_spFlip->SetImageAt(pkImage, static_cast<uint32_t>(i));
    }
    auto* pkOwner = dynamic_cast<BaseGUI*>(GetTarget());
    m_spTexture = pkOwner ? pkOwner->GetTextureProperty() : nullptr;
    m_spFlip->SetFrameInterval(m_fTick);
    m_spFlip->SetAnimType(NiTimeController::APP_TIME);
    m_spFlip->SetCycleType(NiTimeController::CLAMP);
    m_spFlip->SetFlagBit(true, NiTimeController::ACTIVE_BIT);
    if (m_spTexture)
        m_spFlip->AttachToTarget(m_spTexture);
    const float fRandom = 2.0f * static_cast<float>(CrtRand()) / static_cast<float>(CRT_RAND_MAX);
    m_fNextStart = GetScreenManager()->GetMenuClock() + fRandom * m_fDelayStart;
    // Until the first pass the animation rests on its first image.
    m_spFlip->SetStartKeyTime(m_fNextStart);
}

void ActionAnimableImage::Execute()
{
    auto* pkOwner = dynamic_cast<BaseGUI*>(GetTarget());
    if (!pkOwner || !m_spTexture || !m_spFlip)
        return;
    if (pkOwner->IsActivated()) {
        const float fNow = GetScreenManager()->GetMenuClock();
        if (fNow >= m_fNextStart) {
            if (m_fDelayStart == 0.0f || fNow < m_fNextStart + m_fDelayStart) {
                m_spFlip->SetStartKeyTime(fNow);
                NiTimeController::ActivateSubtree(m_spTexture);
                m_bPlaying = true;
            }
            m_fNextStart = fNow + (static_cast<float>(m_kImages.size()) * m_fTick + m_fDelayStart);
        }
        m_spFlip->AdvanceTo(fNow);
    } else {
        if (!m_kImages.empty())
            m_spTexture->SetImage(m_kImages.front());
        m_bPlaying = false;
        NiTimeController::DeactivateSubtree(m_spTexture);
    }
}
