// The built data set holds a model for every part of the catalogue, new and worn, for every
// offer of the shop layout and the placeholder, each loading as a scene.
#include "engine/core/NiStream.h"
#include "game/career/CKartPart.h"
#include "game/career/ShopLayout.h"
#include "game/sampledata/SamplePartModelBuilder.h"
#include "tools/databuild/tests/DataSetSupport.h"

#include <set>

using namespace dataset;

namespace {

TEST_F(DataSet, EveryPartModelOfTheCatalogueAndTheShopLoads)
{
    InitPartCatalogue();
    std::set<std::string> kFiles;
    for (const std::string& kFile : PartModelFiles())
        kFiles.insert(kFile);
    ASSERT_TRUE(ReadShopLayout());
    for (const auto& kPage : GetShopLayout().Slots)
        for (const ShopSlotRecord& kSlot : kPage)
            if (kSlot.Model != SHOP_EMPTY_SLOT)
                kFiles.insert(kSlot.Model);
    kFiles.insert("data/menus/bidon.nif");
    EXPECT_GE(kFiles.size(), 20u);
    for (const std::string& kFile : kFiles) {
        NiStream kStream;
        EXPECT_TRUE(kStream.LoadFile(kFile.c_str()) && kStream.GetTopLevelCount() == 1) << kFile;
    }
}

}  // namespace
