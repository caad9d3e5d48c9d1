#include "game/scene/CTextureCache.h"

#include "engine/render/NiRender.h"
#include "platform/win32/Crt.h"

CTextureCache& CTextureCache::Get()
{
    static CTextureCache s_kCache;
    return s_kCache;
}

int CTextureCache::GetTextureIndex(const char* pcFileName)
{
    if (!pcFileName || !*pcFileName)
        return -1;
    for (size_t i = 0; i < m_kImages.size(); ++i) {
        const NiImage* pkImage = m_kImages[i];
        if (pkImage && pkImage->GetFileName() && _stricmp(pkImage->GetFileName(), pcFileName) == 0)
            return static_cast<int>(i);
    }
    NiImage* pkImage = NiImage::CreateFromFile(pcFileName, NiImage::OPTION_OFF,
                                               NiImage::TEX_RGBA8888, NiImage::OPTION_DEFAULT);
    if (pkImage && m_pkRenderer)
        m_pkRenderer->LoadTexture(pkImage, true, false);
    return Append(pkImage);
}

NiImage* CTextureCache::GetTexture(const char* pcFileName)
{
    return GetTextureByIndex(GetTextureIndex(pcFileName));
}

NiImage* CTextureCache::GetTextureByIndex(int iIndex) const
{
    if (iIndex < 0 || iIndex >= static_cast<int>(m_kImages.size()))
        return nullptr;
    return m_kImages[iIndex];
}

int CTextureCache::Append(NiImage* pkImage)
{
    m_kImages.emplace_back(pkImage);
    return static_cast<int>(m_kImages.size()) - 1;
}
