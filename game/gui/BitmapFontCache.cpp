// The bitmap font cache: glyph files read with every offset and size checked against the
// file, glyph textures, composed texts and palettes.
#include "game/gui/BitmapFontCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/NiRawImageData.h"
#include "engine/core/NiSystem.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

namespace {

// The largest glyph file read: 256 glyphs of the largest size fit well below it.
constexpr long MAX_FILE_BYTES = 32L << 20;

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads a whole file through the path resolver; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& kName, std::vector<uint8_t>& rkBytes, long lLimit)
{
    rkBytes.clear();
    std::FILE* pkFile = KartFopen(kName.c_str(), "rb");
    if (!pkFile)
        return false;
    bool bOk = std::fseek(pkFile, 0, SEEK_END) == 0;
    const long lSize = bOk ? std::ftell(pkFile) : -1;
    bOk = bOk && lSize >= 0 && lSize <= lLimit && std::fseek(pkFile, 0, SEEK_SET) == 0;
    if (bOk) {
        rkBytes.resize(size_t(lSize));
        bOk = lSize == 0 || std::fread(rkBytes.data(), 1, size_t(lSize), pkFile) == size_t(lSize);
    }
    std::fclose(pkFile);
    return bOk;
}

}  // namespace

// A glyph file held in memory: every read is checked against its size.
class BitmapFontCache::GlyphFile {
public:
    // False when the file cannot be opened; IsBad() when it is too large to be a font.
    bool Open(const std::string& kName)
    {
        m_bOpened = true;
        m_bBad = false;
        std::FILE* pkFile = KartFopen(kName.c_str(), "rb");
        if (!pkFile)
            return m_bFound = false;
        std::fclose(pkFile);
        m_bFound = true;
        m_bBad = !ReadWholeFile(kName, m_kBytes, MAX_FILE_BYTES);
        return true;
    }
    bool IsOpened() const { return m_bOpened; }
    bool IsFound() const { return m_bFound; }
    bool IsBad() const { return m_bBad; }

    bool ReadEntry(int iCode, uint32_t& ruiOffset) const
    {
        const size_t uiAt = size_t(iCode) * 4;
        if (uiAt + 4 > m_kBytes.size())
            return false;
        ruiOffset = ReadU32(&m_kBytes[uiAt]);
        return true;
    }
    bool ReadHeader(uint32_t uiOffset, GlyphMetrics& rkMetrics) const
    {
        if (size_t(uiOffset) + HEADER_BYTES > m_kBytes.size())
            return false;
        const uint8_t* p = &m_kBytes[uiOffset];
        rkMetrics.m_sXOffset = static_cast<int16_t>(ReadU16(p));
        rkMetrics.m_sYOffset = static_cast<int16_t>(ReadU16(p + 2));
        rkMetrics.m_usWidth = ReadU16(p + 4);
        rkMetrics.m_usHeight = ReadU16(p + 6);
        return true;
    }
    // The glyph's w x h pixels, of which the kept corner (Kept* of the metrics) is copied.
    bool ReadPixels(uint32_t uiOffset, GlyphMetrics& rkMetrics) const
    {
        const size_t uiStart = size_t(uiOffset) + HEADER_BYTES;
        const size_t uiCount = size_t(rkMetrics.m_usWidth) * rkMetrics.m_usHeight;
        if (uiStart > m_kBytes.size() || uiCount > m_kBytes.size() - uiStart)
            return false;
        const size_t uiColumns = rkMetrics.KeptColumns();
        const size_t uiRows = rkMetrics.KeptRows();
        rkMetrics.m_kPixels.resize(uiColumns * uiRows);
        for (size_t r = 0; r < uiRows; ++r)
            std::memcpy(rkMetrics.m_kPixels.data() + r * uiColumns,
                        m_kBytes.data() + uiStart + r * rkMetrics.m_usWidth, uiColumns);
        return true;
    }

private:
    std::vector<uint8_t> m_kBytes;
    bool m_bOpened = false;
    bool m_bFound = false;
    bool m_bBad = false;
};

BitmapFontCache& BitmapFontCache::Get()
{
    static BitmapFontCache s_kCache;
    return s_kCache;
}

uint32_t BitmapFontCache::TextureSide(uint32_t uiPixels)
{
    uint32_t uiSide = MIN_SIDE;
    while (uiSide < uiPixels && uiSide < (1u << 30))
        uiSide *= 2;
    return uiSide;
}

BitmapFontRecord* BitmapFontCache::FindOrAddFont(const std::string& kFont, const std::string& kPalette)
{
    for (const auto& pkRecord : m_kFonts)
        if (pkRecord->m_kFontName == kFont && pkRecord->m_kPaletteName == kPalette)
            return pkRecord.get();
    auto pkRecord = std::make_unique<BitmapFontRecord>();
    pkRecord->m_kFontName = kFont;
    pkRecord->m_kPaletteName = kPalette;
    m_kFonts.push_back(std::move(pkRecord));
    return m_kFonts.back().get();
}

void BitmapFontCache::ReportBad(BitmapFontRecord& kRecord)
{
    if (kRecord.m_bReportedBad)
        return;
    kRecord.m_bReportedBad = true;
    std::string kLine =
        "Bitmap font \"" + kRecord.m_kFontName + "\" is missing or damaged: the glyphs it cannot give are not drawn\n";
    OutputDebugStringA(kLine.c_str());
}

const BitmapPaletteRecord* BitmapFontCache::FindOrReadPalette(const std::string& kName)
{
    for (const auto& pkPalette : m_kPalettes)
        if (pkPalette->m_kName == kName)
            return pkPalette.get();
    // Only the first 768 bytes are read; a shorter file is no palette, and its name is
    // not remembered, so a later call tries again.
    std::FILE* pkFile = KartFopen(kName.c_str(), "rb");
    if (!pkFile)
        return nullptr;
    auto pkPalette = std::make_unique<BitmapPaletteRecord>();
    const size_t uiRead = std::fread(pkPalette->m_aucBytes.data(), 1, PALETTE_BYTES, pkFile);
    std::fclose(pkFile);
    if (uiRead != PALETTE_BYTES)
        return nullptr;
    pkPalette->m_kName = kName;
    m_kPalettes.push_back(std::move(pkPalette));
    return m_kPalettes.back().get();
}

bool BitmapFontCache::ReadGlyph(GlyphFile& kFile, BitmapFontRecord& kRecord, int iCode, bool& rbPresent)
{
    rbPresent = false;
    uint32_t uiOffset = 0;
    if (!kFile.ReadEntry(iCode, uiOffset))
        return false;
    if (uiOffset == 0)
        return true;
    GlyphMetrics kMetrics;
    if (!kFile.ReadHeader(uiOffset, kMetrics))
        return false;
    if (uint32_t(kMetrics.m_usWidth) * kMetrics.m_usHeight < 2) {
        // A blank takes the size and offsets of glyph 99, whose own pixels are not read;
        // a font without glyph 99 gives a 0 x 0 blank.
        const GlyphMetrics& kKnown = kRecord.m_akMetrics[BLANK_SIZE_GLYPH];
        if (kKnown.m_bLoaded) {
            kMetrics.m_sXOffset = kKnown.m_sXOffset;
            kMetrics.m_sYOffset = kKnown.m_sYOffset;
            kMetrics.m_usWidth = kKnown.m_usWidth;
            kMetrics.m_usHeight = kKnown.m_usHeight;
        } else {
            uint32_t uiBlank = 0;
            if (!kFile.ReadEntry(BLANK_SIZE_GLYPH, uiBlank))
                return false;
            if (uiBlank == 0)
                kMetrics = GlyphMetrics{};
            else if (!kFile.ReadHeader(uiBlank, kMetrics))
                return false;
        }
        kMetrics.m_kPixels.assign(size_t(kMetrics.KeptColumns()) * kMetrics.KeptRows(), 0);
    } else if (!kFile.ReadPixels(uiOffset, kMetrics)) {
        return false;
    }
    kMetrics.m_bLoaded = true;
    kRecord.m_akMetrics[size_t(iCode)] = std::move(kMetrics);
    rbPresent = true;
    return true;
}

BitmapFontRecord* BitmapFontCache::LoadGlyphs(const std::string& kFont, const std::string& kPalette,
                                              const std::string& kText)
{
    BitmapFontRecord* pkRecord = FindOrAddFont(kFont, kPalette);
    GlyphFile kFile;
    for (unsigned char c : kText) {
        if (pkRecord->m_aspTextures[c])
            continue;
        GlyphMetrics& kMetrics = pkRecord->m_akMetrics[c];
        if (!kMetrics.m_bLoaded) {
            if ((!kFile.IsOpened() && !kFile.Open(kFont)) || kFile.IsBad()) {
                ReportBad(*pkRecord);
                return pkRecord;
            }
            // A glyph that cannot be read is skipped; the text's other glyphs are made.
            bool bPresent = false;
            if (!ReadGlyph(kFile, *pkRecord, c, bPresent))
                ReportBad(*pkRecord);
            if (!bPresent)
                continue;
        }
        // A glyph larger than 256 pixels is cut at 256.
        const uint32_t uiW = kMetrics.KeptColumns();
        const uint32_t uiH = kMetrics.KeptRows();
        NiRef<NiRawImageData> spImage =
            new NiRawImageData(NiRawImageData::FORMAT_PALETTIZED, TextureSide(uiW), TextureSide(uiH));
        if (!spImage->GetPixels())
            return nullptr;
        uint8_t* pucPixels = spImage->GetPixels();
        std::memset(pucPixels, 0, size_t(spImage->GetPixelBytes()));
        // A blank of no width has no pixel bytes to copy.
        for (uint32_t r = 0; uiW > 0 && r < uiH; ++r)
            std::memcpy(pucPixels + size_t(r) * spImage->GetRowStride(), kMetrics.m_kPixels.data() + size_t(r) * uiW,
                        uiW);
        const BitmapPaletteRecord* pkPalette = FindOrReadPalette(kPalette);
        if (!pkPalette)
            return nullptr;
        uint8_t* pucPalette = spImage->GetPalette();
        for (uint32_t i = 0; i < 256; ++i) {
            pucPalette[4 * i] = pkPalette->m_aucBytes[3 * i];
            pucPalette[4 * i + 1] = pkPalette->m_aucBytes[3 * i + 1];
            pucPalette[4 * i + 2] = pkPalette->m_aucBytes[3 * i + 2];
            pucPalette[4 * i + 3] = 0;
        }
        pkRecord->m_pkPalette = pkPalette;
        NiImage* pkTexture = NiImage::CreateFromRawData(spImage, NiImage::OPTION_OFF, NiImage::TEX_RGBA4444,
                                                        NiImage::OPTION_DEFAULT);
        if (!pkTexture)
            return nullptr;
        pkRecord->m_aspTextures[c] = pkTexture;
    }
    return pkRecord;
}

RenderedText* BitmapFontCache::RenderText(const std::string& kFont, const std::string& kPalette,
                                          const std::string& kText)
{
    BitmapFontRecord* pkRecord = FindOrAddFont(kFont, kPalette);
    GlyphFile kFile;
    std::vector<const GlyphMetrics*> kBands;
    for (unsigned char c : kText) {
        const GlyphMetrics& kMetrics = pkRecord->m_akMetrics[c];
        if (!kMetrics.m_bLoaded) {
            if ((!kFile.IsOpened() && !kFile.Open(kFont)) || kFile.IsBad()) {
                ReportBad(*pkRecord);
                return nullptr;
            }
            bool bPresent = false;
            if (!ReadGlyph(kFile, *pkRecord, c, bPresent))
                ReportBad(*pkRecord);
            if (!bPresent)
                continue;
        }
        kBands.push_back(&kMetrics);
    }
    int iTop = 0;
    uint32_t uiTotalWidth = 0;
    uint32_t uiHeight = 0;
    for (const GlyphMetrics* pkGlyph : kBands) {
        iTop = std::min<int>(iTop, pkGlyph->m_sYOffset);
        uiTotalWidth += pkGlyph->m_usWidth;
        uiHeight = std::max<uint32_t>(uiHeight, pkGlyph->m_usHeight);
    }
    const uint32_t uiW = std::min(TextureSide(uiTotalWidth), MAX_SIDE);
    const uint32_t uiH = std::min(TextureSide(uiHeight), MAX_SIDE);
    NiRef<NiRawImageData> spImage = new NiRawImageData(NiRawImageData::FORMAT_PALETTIZED, uiW, uiH);
    if (!spImage->GetPixels())
        return nullptr;
    uint8_t* pucPixels = spImage->GetPixels();
    std::memset(pucPixels, 0, size_t(spImage->GetPixelBytes()));
    uint32_t uiStart = 0;
    for (const GlyphMetrics* pkGlyph : kBands) {
        if (uiStart >= uiW)
            break;
        // The kept pixels reach past the image's 256 columns and rows whenever the glyph does.
        const uint32_t uiKept = pkGlyph->KeptColumns();
        const uint32_t uiDown = static_cast<uint32_t>(pkGlyph->m_sYOffset - iTop);
        const uint32_t uiColumns = std::min(uiKept, uiW - uiStart);
        for (uint32_t r = 0; uiColumns > 0 && r < pkGlyph->KeptRows() && uiDown + r < uiH; ++r)
            std::memcpy(pucPixels + size_t(uiDown + r) * spImage->GetRowStride() + uiStart,
                        pkGlyph->m_kPixels.data() + size_t(r) * uiKept, uiColumns);
        uiStart += pkGlyph->m_usWidth;
    }
    const BitmapPaletteRecord* pkPalette = FindOrReadPalette(kPalette);
    if (!pkPalette)
        return nullptr;
    uint8_t* pucPalette = spImage->GetPalette();
    for (uint32_t i = 0; i < 256; ++i) {
        pucPalette[4 * i] = pkPalette->m_aucBytes[3 * i];
        pucPalette[4 * i + 1] = pkPalette->m_aucBytes[3 * i + 1];
        pucPalette[4 * i + 2] = pkPalette->m_aucBytes[3 * i + 2];
        pucPalette[4 * i + 3] = 0;
    }
    pkRecord->m_pkPalette = pkPalette;
    NiImage* pkTexture =
        NiImage::CreateFromRawData(spImage, NiImage::OPTION_OFF, NiImage::TEX_RGBA4444, NiImage::OPTION_DEFAULT);
    if (!pkTexture)
        return nullptr;
    m_kRendered.m_spTexture = pkTexture;
    m_kRendered.m_usWidth = static_cast<uint16_t>(uiTotalWidth);
    m_kRendered.m_usHeight = static_cast<uint16_t>(uiHeight);
    return &m_kRendered;
}

bool BitmapFontCache::LoadTgaGlyphSet()
{
    BitmapFontRecord* pkRecord = FindOrAddFont("", "");
    for (int i = 0; i < 256; ++i) {
        // Slots 32-57 take the images numbered 97-122; those numbered 65-90 are never read.
        const int iNumber = i >= 32 && i <= 57 ? i + 65 : i + 33;
        char acName[32];
        std::snprintf(acName, sizeof acName, "fonts/%d.tga", iNumber);
        if (NiFileAccess(acName, 0) != 0)
            continue;
        pkRecord->m_aspTextures[size_t(i)] =
            NiImage::CreateFromFile(acName, NiImage::OPTION_OFF, NiImage::TEX_DEFAULT, NiImage::OPTION_DEFAULT);
    }
    return true;
}

void BitmapFontCache::Release()
{
    m_kFonts.clear();
    m_kPalettes.clear();
    m_kRendered = RenderedText{};
}
