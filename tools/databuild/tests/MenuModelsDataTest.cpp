// The menu models of the built data set: their textures carry the names the menus look
// for ("data/kart/...", matched ignoring case only), and every pilot colour and a
// two-digit number go onto them.
#include <functional>
#include <set>
#include <string>

#include "engine/core/NiStream.h"
#include "engine/core/NiTextureProperty.h"
#include "game/career/CPilotProfile.h"
#include "game/scene/CMenuKartModels.h"
#include "game/scene/KartTextureNames.h"
#include "tools/databuild/tests/DataSetSupport.h"

using namespace dataset;

namespace {

// The file names of the texture properties below the node.
std::set<std::string> TextureNames(NiAVObject* pkObject)
{
    std::set<std::string> kNames;
    std::function<void(NiAVObject*)> Visit = [&](NiAVObject* pkAt) {
        if (!pkAt)
            return;
        auto* pkTexture = static_cast<NiTextureProperty*>(pkAt->FindPropertyOfType(NiProperty::TEXTURE));
        if (pkTexture && pkTexture->GetImage() && pkTexture->GetImage()->GetFileName())
            kNames.insert(pkTexture->GetImage()->GetFileName());
        if (auto* pkNode = dynamic_cast<NiNode*>(pkAt)) {
            for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
                Visit(pkNode->GetChildAt(i));
        }
    };
    Visit(pkObject);
    return kNames;
}

TEST_F(DataSet, MenuModelsNameTheirTexturesAsTheMenusLookForThem)
{
    const struct {
        const char* pcFile;
        std::set<std::string> kNames;
    } kModels[] = {
        {"data/kart/kh_100cc_menu.nif", {MENU_KART_SKINS[0], MENU_BLACK_SKIN, MENU_TENS_PLATE, MENU_UNITS_PLATE}},
        {"data/kart/kh_125cc_menu.nif", {MENU_KART_SKINS[1], MENU_BLACK_SKIN, MENU_TENS_PLATE, MENU_UNITS_PLATE}},
        {"data/kart/kh_250cc_menu.nif", {MENU_KART_SKINS[2], MENU_BLACK_SKIN, MENU_TENS_PLATE, MENU_UNITS_PLATE}},
        {"data/kart/ph_100cc_menu1.NIF", {MENU_KART_SKINS[0], MENU_PILOT_SKIN}},
    };
    for (const auto& kModel : kModels) {
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFile(kModel.pcFile)) << kModel.pcFile;
        ASSERT_GT(kStream.GetTopLevelCount(), 0u) << kModel.pcFile;
        EXPECT_EQ(TextureNames(dynamic_cast<NiAVObject*>(kStream.TopLevelObject(0))), kModel.kNames)
            << kModel.pcFile;
    }
}

TEST_F(DataSet, MenuModelsFindTheirSkinsAndNumbers)
{
    NamedTextures kTextures;
    CMenuKartModels kModels(&kTextures);
    CPilotProfile kProfile;
    kProfile.KartNumber = 42;
    for (int iColour = 0; iColour < 8; ++iColour) {
        kProfile.TypeSkin = iColour;
        for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(kModels.GetModel(c)) << c;
            kModels.ApplySkin(kProfile, c);
            kModels.ApplyKartNumber(kProfile, c);
            // Nothing of the model's own skin and plates is left: every use was found.
            const std::set<std::string> kNames = TextureNames(kModels.GetModel(c));
            const std::set<std::string> kExpected = {kProfile.GetKartSkinPath(c), KartDigitTexture(4),
                                                     KartDigitTexture(2)};
            for (const std::string& kName : kExpected)
                EXPECT_EQ(kNames.count(kName), 1u) << c << " " << kName;
            for (const char* pcDefault : {MENU_KART_SKINS[c], MENU_TENS_PLATE, MENU_UNITS_PLATE})
                EXPECT_EQ(kNames.count(pcDefault), 0u) << c << " " << pcDefault;
        }
    }
    EXPECT_TRUE(kModels.GetPilotModel());
}

}  // namespace
