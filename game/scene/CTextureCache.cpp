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
    for (size_t i = 0; i < m_kEntries.size(); ++i)
        if (_stricmp(m_kEntries[i].m_kName.c_str(), pcFileName) == 0)
            return static_cast<int>(i);
    NiImage* pkImage = NiImage::CreateFromFile(pcFileName, NiImage::OPTION_OFF,
                                               NiImage::TEX_RGBA8888, NiImage::OPTION_DEFAULT);
    if (pkImage && m_pkRenderer)
        m_pkRenderer->LoadTexture(pkImage, true, false);
    m_kEntries.push_back({pkImage, pcFileName});
    return static_cast<int>(m_kEntries.size()) - 1;
}

NiImage* CTextureCache::GetTexture(const char* pcFileName)
{
    return GetTextureByIndex(GetTextureIndex(pcFileName));
}

NiImage* CTextureCache::GetTextureByIndex(int iIndex) const
{
    if (iIndex < 0 || iIndex >= static_cast<int>(m_kEntries.size()))
        return nullptr;
    return m_kEntries[size_t(iIndex)].m_spImage;
}

int CTextureCache::Append(NiImage* pkImage)
{
    m_kEntries.push_back({pkImage, pkImage && pkImage->GetFileName() ? pkImage->GetFileName() : ""});
    return static_cast<int>(m_kEntries.size()) - 1;
}
