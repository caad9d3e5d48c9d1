// The menu models of the built data set take every pilot colour and a two-digit number.
#include "game/career/CPilotProfile.h"
#include "game/scene/CMenuKartModels.h"
#include "tools/databuild/tests/DataSetSupport.h"

using namespace dataset;

namespace {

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
        }
    }
    EXPECT_TRUE(kModels.GetPilotModel());
}

}  // namespace
