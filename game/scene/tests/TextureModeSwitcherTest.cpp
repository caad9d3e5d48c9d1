// Texture-mode switcher: which images are re-created in which format, decal maps, the
// filter of texture-mode properties and property replacement through a subtree.
#include <gtest/gtest.h>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "game/scene/CTextureModeSwitcher.h"

namespace {

using Fmt = NiImage::TexFormat;

class TextureModeSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool s_bRegistered = false;
        if (!s_bRegistered) {
            NiRegisterCoreClasses();
            s_bRegistered = true;
        }
        m_pfnOldFactory = NiImage::GetFactory();
        NiImage::SetFactory([]() -> NiImage* { return new NiImage; });
        m_spRoot = new NiNode;
    }
    void TearDown() override { NiImage::SetFactory(m_pfnOldFactory); }

    static NiImage* FromFile(Fmt eFormat)
    {
        return NiImage::CreateFromFile("data\\Textures\\tree.tga", NiImage::OPTION_OFF, eFormat,
                                       NiImage::OPTION_OFF);
    }
    static NiImage* FromRaw(NiRawImageData::Format eRaw, Fmt eFormat)
    {
        NiRef<NiRawImageData> spRaw = new NiRawImageData(eRaw, 2, 2);
        return NiImage::CreateFromRawData(spRaw, NiImage::OPTION_OFF, eFormat, NiImage::OPTION_OFF);
    }
    // A shape under the root with a texture property holding the image.
    NiTextureProperty* Textured(NiNode* pkParent, NiImage* pkImage)
    {
        NiRef<NiNode> spChild = new NiNode;
        NiRef<NiTextureProperty> spTexture = new NiTextureProperty;
        spTexture->SetImage(pkImage);
        spChild->AttachProperty(spTexture);
        pkParent->InsertChild(spChild);
        return spTexture;
    }

    NiImageFactory m_pfnOldFactory = nullptr;
    NiRef<NiNode> m_spRoot;
};

} // namespace

TEST_F(TextureModeSwitcherTest, ImagesAreRecreatedWhenTheyMatch)
{
    struct Case {
        const char* m_pcName;
        NiImage* m_pkImage;
        Fmt m_eFrom, m_eTo;
        bool m_bRecreated;
        Fmt m_eResult;
    } kCases[] = {
        {"from format matches", FromFile(NiImage::TEX_RGBA4444), NiImage::TEX_RGBA4444,
         NiImage::TEX_RGBA5551, true, NiImage::TEX_RGBA5551},
        {"another format", FromFile(NiImage::TEX_RGB565), NiImage::TEX_RGBA4444,
         NiImage::TEX_RGBA5551, false, NiImage::TEX_RGB565},
        {"already the target", FromFile(NiImage::TEX_RGBA8888), NiImage::TEX_RGBA5551,
         NiImage::TEX_RGBA8888, false, NiImage::TEX_RGBA8888},
        {"default from RGBA pixels", FromRaw(NiRawImageData::FORMAT_RGBA, NiImage::TEX_DEFAULT),
         NiImage::TEX_RGBA5551, NiImage::TEX_RGBA8888, true, NiImage::TEX_RGBA8888},
        {"default from RGB pixels", FromRaw(NiRawImageData::FORMAT_RGB, NiImage::TEX_DEFAULT),
         NiImage::TEX_RGBA5551, NiImage::TEX_RGBA8888, false, NiImage::TEX_DEFAULT},
        {"default from a file", FromFile(NiImage::TEX_DEFAULT), NiImage::TEX_RGBA5551,
         NiImage::TEX_RGBA8888, false, NiImage::TEX_DEFAULT},
        // Target TEX_DEFAULT: everything not in the from format goes into it.
        {"all into one format", FromFile(NiImage::TEX_RGB555), NiImage::TEX_RGB565,
         NiImage::TEX_DEFAULT, true, NiImage::TEX_RGB565},
        {"all into one, already", FromFile(NiImage::TEX_RGB565), NiImage::TEX_RGB565,
         NiImage::TEX_DEFAULT, false, NiImage::TEX_RGB565},
    };
    for (const Case& c : kCases) {
        ASSERT_NE(c.m_pkImage, nullptr) << c.m_pcName;
        NiRef<NiImage> spOld = c.m_pkImage;
        NiRef<NiNode> spRoot = new NiNode;
        NiTextureProperty* pkTexture = Textured(spRoot, spOld);
        CTextureModeSwitcher kSwitcher(spRoot);
        kSwitcher.Switch(c.m_eFrom, c.m_eTo);
        EXPECT_EQ(pkTexture->GetImage() != spOld.Get(), c.m_bRecreated) << c.m_pcName;
        EXPECT_EQ(pkTexture->GetImage()->GetPrefTexFormat(), c.m_eResult) << c.m_pcName;
        if (c.m_bRecreated && spOld->GetFileName())
        {
            EXPECT_STREQ(pkTexture->GetImage()->GetFileName(), spOld->GetFileName());
        }
    }
}

TEST_F(TextureModeSwitcherTest, OnlyObjectsBelowTheRootAndDecalMapsAreSwitched)
{
    // The root's own texture stays; a grandchild's is switched.
    NiRef<NiTextureProperty> spOwn = new NiTextureProperty;
    NiRef<NiImage> spOwnImage = FromFile(NiImage::TEX_RGBA4444);
    spOwn->SetImage(spOwnImage);
    m_spRoot->AttachProperty(spOwn);
    NiRef<NiNode> spMiddle = new NiNode;
    m_spRoot->InsertChild(spMiddle);
    NiTextureProperty* pkDeep = Textured(spMiddle, FromFile(NiImage::TEX_RGBA4444));

    NiRef<NiMultiTextureProperty> spMulti = new NiMultiTextureProperty;
    auto* pkBase = new NiMultiTextureMap;
    pkBase->m_spImage = FromFile(NiImage::TEX_RGBA4444);
    auto* pkDecal = new NiMultiTextureMap;
    pkDecal->m_spImage = FromFile(NiImage::TEX_RGBA4444);
    spMulti->SetMap(0, pkBase);
    spMulti->SetMap(NiMultiTextureProperty::DECAL_BASE_INDEX, pkDecal);
    spMulti->SetMap(NiMultiTextureProperty::DECAL_BASE_INDEX + 1, nullptr);
    spMiddle->AttachProperty(spMulti);

    CTextureModeSwitcher kSwitcher(m_spRoot);
    kSwitcher.SwitchSubtree(m_spRoot, NiImage::TEX_RGBA4444, NiImage::TEX_RGBA5551);
    EXPECT_EQ(spOwn->GetImage(), spOwnImage.Get());
    EXPECT_EQ(pkDeep->GetImage()->GetPrefTexFormat(), NiImage::TEX_RGBA5551);
    EXPECT_EQ(pkBase->m_spImage->GetPrefTexFormat(), NiImage::TEX_RGBA4444);
    EXPECT_EQ(pkDecal->m_spImage->GetPrefTexFormat(), NiImage::TEX_RGBA5551);

    // An image that cannot be made again is kept.
    NiTextureProperty* pkKept = Textured(m_spRoot, FromFile(NiImage::TEX_RGBA4444));
    NiImage* pkBefore = pkKept->GetImage();
    ASSERT_NE(pkBefore, nullptr);
    NiImage::SetFactory(nullptr);
    kSwitcher.Switch(NiImage::TEX_RGBA4444, NiImage::TEX_RGBA5551);
    EXPECT_EQ(pkKept->GetImage(), pkBefore);
}

TEST_F(TextureModeSwitcherTest, FilterModesAndReplacedProperties)
{
    NiRef<NiTextureModeProperty> spRootMode = new NiTextureModeProperty;
    m_spRoot->AttachProperty(spRootMode);
    NiRef<NiNode> spChild = new NiNode;
    NiRef<NiTextureModeProperty> spChildMode = new NiTextureModeProperty;
    spChildMode->SetApplyMode(NiTextureModeProperty::APPLY_DECAL);
    spChild->AttachProperty(spChildMode);
    NiRef<NiZBufferProperty> spDepth = new NiZBufferProperty;
    spChild->AttachProperty(spDepth);
    m_spRoot->InsertChild(spChild);
    NiRef<NiNode> spBare = new NiNode;
    m_spRoot->InsertChild(spBare);

    CTextureModeSwitcher kSwitcher(m_spRoot);
    kSwitcher.SetFilterModeAll(NiTextureModeProperty::FILTER_TRILERP);
    EXPECT_EQ(spRootMode->GetFilterMode(), NiTextureModeProperty::FILTER_TRILERP);
    EXPECT_EQ(spChildMode->GetFilterMode(), NiTextureModeProperty::FILTER_TRILERP);
    EXPECT_EQ(spChildMode->GetApplyMode(), NiTextureModeProperty::APPLY_DECAL);

    NiRef<NiZBufferProperty> spNew = new NiZBufferProperty;
    kSwitcher.ReplacePropertyAll(spNew);
    EXPECT_EQ(spChild->FindPropertyOfType(NiProperty::ZBUFFER), spNew.Get());
    EXPECT_EQ(spBare->FindPropertyOfType(NiProperty::ZBUFFER), nullptr);  // had none
    EXPECT_EQ(m_spRoot->FindPropertyOfType(NiProperty::ZBUFFER), nullptr);
    EXPECT_EQ(spChild->FindPropertyOfType(NiProperty::TEXTURE_MODE), spChildMode.Get());
}
