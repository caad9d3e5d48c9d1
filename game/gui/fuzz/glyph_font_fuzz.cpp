// Fuzz target: bytes used as a glyph font file: every glyph loaded, texts composed, and the
// glyph and text textures drawn on screen quads through the recording renderer.
#include "game/gui/BitmapFontCache.h"
#include "game/gui/CScreenQuad.h"
#include "game/gui/fuzz/GuiFuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uiSize)
{
    guifuzz::Setup& kSetup = guifuzz::Ready();
    static const std::string s_kPalette = [] {
        std::vector<uint8_t> kBytes(768);
        for (size_t i = 0; i < kBytes.size(); ++i)
            kBytes[i] = static_cast<uint8_t>(i / 3);
        return guifuzz::WriteInput("pal.act", kBytes.data(), kBytes.size());
    }();
    const std::string kFont = guifuzz::WriteInput("font.img", pucData, uiSize);
    BitmapFontCache& kCache = BitmapFontCache::Get();
    kCache.Release();

    std::string kAll;
    for (int c = 1; c < 256; ++c)
        kAll += static_cast<char>(c);
    // The text: the input's first bytes, so composed texts follow the glyphs it defines.
    std::string kText(reinterpret_cast<const char*>(pucData), std::min<size_t>(uiSize, 24));
    for (char& c : kText)
        if (c == 0)
            c = 'c';
    kSetup.m_spRender->ClearLog();
    kSetup.m_spRender->StartScene(kSetup.m_spCamera);
    if (BitmapFontRecord* pkRecord = kCache.LoadGlyphs(kFont, s_kPalette, kAll)) {
        float fX = 0.0f;
        for (int c = 0; c < 256; ++c) {
            NiImage* pkGlyph = pkRecord->m_aspTextures[size_t(c)];
            if (!pkGlyph)
                continue;
            const GlyphMetrics& kMetrics = pkRecord->m_akMetrics[size_t(c)];
            CScreenQuad kQuad(fX, 0.5f, 0.5f, kMetrics.m_usWidth / 800.0f, kMetrics.m_usHeight / 600.0f);
            kQuad.SetTexture(pkGlyph);
            kQuad.EnableBlending();
            kQuad.Draw();
            fX += kMetrics.m_usWidth / 800.0f;
        }
    }
    for (const std::string& kWhat : {kText, std::string("0123:45"), kAll}) {
        if (RenderedText* pkText = kCache.RenderText(kFont, s_kPalette, kWhat)) {
            NiRef<NiImage> spKept = pkText->m_spTexture;
            CScreenQuad kQuad(0.0f, 0.0f, 0.5f, pkText->m_usWidth / 800.0f, pkText->m_usHeight / 600.0f);
            kQuad.SetTexture(spKept);
            kQuad.Draw();
            if (NiRawImageData* pkRaw = spKept->GetRawData())
                (void)pkRaw->GetPixels()[pkRaw->GetPixelBytes() - 1];
        }
    }
    kSetup.m_spRender->FinishScene();
    kCache.Release();
    return 0;
}
