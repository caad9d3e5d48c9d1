// The circuit model's start gantry: its banner reads as the start and finish (a chequer
// between two bands of the kerb colour), on every site; a row of digits there looked like
// a texture that had not loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/NiImage.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/geometry/NiTriShape.h"
#include "game/sampledata/SampleCircuitBuilder.h"
#include "game/scene/SceneGraphHelpers.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb PixelOf(const NiRawImageData& kRaw, uint32_t x, uint32_t y)
{
    const uint8_t* p = kRaw.GetPixels() + size_t(y) * kRaw.GetRowStride() + size_t(x) * kRaw.GetPixelStride();
    return {p[0], p[1], p[2]};
}

TEST(SampleCircuitBuilderTest, TheStartBannerIsAChequerBetweenKerbBands)
{
    for (int iSite : {0, 9}) {
        SCOPED_TRACE(iSite);
        const CircuitParams kParams = MakeSiteCircuit(iSite, false);
        NiRef<NiNode> spModel = BuildCircuitModel(kParams);
        auto* pkBanner = NiCastTo<NiTriShape>(FindNodeByName(spModel, "banner"));
        ASSERT_NE(pkBanner, nullptr);
        auto* pkTexture = NiCastTo<NiTextureProperty>(pkBanner->FindPropertyOfType(NiProperty::TEXTURE));
        ASSERT_TRUE(pkTexture && pkTexture->GetImage() && pkTexture->GetImage()->GetRawData());
        const NiRawImageData& kRaw = *pkTexture->GetImage()->GetRawData();
        const uint32_t w = kRaw.GetWidth(), h = kRaw.GetHeight();
        const Rgb kKerb{int(kParams.m_kKerbA.r * 255.0f + 0.5f), int(kParams.m_kKerbA.g * 255.0f + 0.5f),
                        int(kParams.m_kKerbA.b * 255.0f + 0.5f)};
        int iDark = 0, iLight = 0, iOther = 0, iBand = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const Rgb c = PixelOf(kRaw, x, y);
                if (y < h / 8 || y >= h - h / 8) {
                    iBand += std::abs(c.r - kKerb.r) + std::abs(c.g - kKerb.g) + std::abs(c.b - kKerb.b) < 6;
                    continue;
                }
                if (c.r < 30 && c.g < 30 && c.b < 30)
                    ++iDark;
                else if (c.r > 225 && c.g > 225 && c.b > 225)
                    ++iLight;
                else
                    ++iOther;
            }
        EXPECT_EQ(iBand, int(w * (h / 8) * 2));
        EXPECT_EQ(iOther, 0);
        EXPECT_EQ(iDark, iLight);
        // Squares, not stripes: each row of the chequer changes colour along its length.
        const Rgb a = PixelOf(kRaw, 0, h / 2), b = PixelOf(kRaw, w / 16, h / 2);
        EXPECT_NE(a.r, b.r);
    }
}

}  // namespace
