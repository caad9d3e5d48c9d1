// CTiledImage: a large image (a screen background) cut into power-of-two tiles of at most
// 256 x 256 pixels, one screen quad each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/CScreenQuad.h"

class CTiledImage {
public:
    // A tile's pixel rectangle in the source image (row 0 at the top).
    struct TileRect {
        uint32_t m_uiColumn;
        uint32_t m_uiRow;
        uint32_t m_uiWidth;
        uint32_t m_uiHeight;
        bool operator==(const TileRect&) const = default;
    };
    static constexpr uint32_t MAX_TILE = 256;
    static constexpr uint32_t MIN_TILE = 8;

    explicit CTiledImage(std::string kFileName);
    virtual ~CTiledImage();
    CTiledImage(const CTiledImage&) = delete;
    CTiledImage& operator=(const CTiledImage&) = delete;

    // The tiles of an image of that size, in the order they are made: strip by strip from
    // the top, each strip left to right, sides halved from 256 while they do not fit; a
    // right or bottom remainder narrower than 8 pixels is not covered.
    static std::vector<TileRect> CutTiles(uint32_t uiWidth, uint32_t uiHeight);

    // Reads the file and makes its tiles over the rectangle; a file that cannot be read
    // gives no tiles. Loading again replaces the tiles.
    void Load(float fX, float fY, float fZ, float fWidth, float fHeight, bool bOpaque);
    // Put every tile into the GUI camera's draw list, or take them out.
    void Show();
    void Hide();
    // Draws every tile at once with the screen manager's renderer.
    void Draw();
    // Sets every tile's vertex colours.
    void SetColour(const NiRgba& kColour);

    const std::string& GetFileName() const { return m_kFileName; }
    const std::vector<std::unique_ptr<CScreenQuad>>& GetTiles() const { return m_kTiles; }

private:
    std::string m_kFileName;
    std::vector<std::unique_ptr<CScreenQuad>> m_kTiles;
};
