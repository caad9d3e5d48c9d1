// Tiled images: cutting, loading, showing and drawing.
#include "game/gui/CTiledImage.h"

#include "engine/core/NiImageFile.h"
#include "game/gui/CScreenManager.h"

CTiledImage::CTiledImage(std::string kFileName) : m_kFileName(std::move(kFileName)) {}

CTiledImage::~CTiledImage() = default;

std::vector<CTiledImage::TileRect> CTiledImage::CutTiles(uint32_t uiWidth, uint32_t uiHeight)
{
    std::vector<TileRect> kTiles;
    uint32_t uiRow = 0;
    uint32_t uiTileHeight = MAX_TILE;
    while (uiRow < uiHeight) {
        while (uiTileHeight >= MIN_TILE && uiHeight - uiRow < uiTileHeight)
            uiTileHeight /= 2;
        if (uiTileHeight < MIN_TILE)
            break;
        uint32_t uiColumn = 0;
        uint32_t uiTileWidth = MAX_TILE;
        while (uiColumn < uiWidth) {
            while (uiTileWidth >= MIN_TILE && uiWidth - uiColumn < uiTileWidth)
                uiTileWidth /= 2;
            if (uiTileWidth < MIN_TILE)
                break;
            kTiles.push_back({uiColumn, uiRow, uiTileWidth, uiTileHeight});
            uiColumn += uiTileWidth;
        }
        uiRow += uiTileHeight;
    }
    return kTiles;
}

void CTiledImage::Load(float fX, float fY, float fZ, float fWidth, float fHeight, bool bOpaque)
{
    m_kTiles.clear();
    NiRef<NiRawImageData> spSource = new NiRawImageData;
    if (!NiLoadImageFile(m_kFileName.c_str(), spSource) || !spSource->GetPixels())
        return;
    for (const TileRect& kRect : CutTiles(spSource->GetWidth(), spSource->GetHeight())) {
        CScreenQuad* pkTile = CScreenQuad::MakeTile(spSource, kRect.m_uiColumn, kRect.m_uiRow, kRect.m_uiWidth,
                                                    kRect.m_uiHeight, fX, fY, fZ, fWidth, fHeight, bOpaque);
        if (pkTile)
            m_kTiles.emplace_back(pkTile);
    }
}

void CTiledImage::Show()
{
    for (const auto& pkTile : m_kTiles)
        GetScreenManager()->ShowPolygon(pkTile->GetPolygon());
}

void CTiledImage::Hide()
{
    for (const auto& pkTile : m_kTiles)
        GetScreenManager()->HidePolygon(pkTile->GetPolygon());
}

void CTiledImage::Draw()
{
    for (const auto& pkTile : m_kTiles)
        pkTile->Draw();
}

void CTiledImage::SetColour(const NiRgba& kColour)
{
    for (const auto& pkTile : m_kTiles)
        pkTile->SetColour(kColour);
}
