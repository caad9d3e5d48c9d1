// Reading the shop layout.
#include "game/career/ShopLayout.h"

#include "game/career/DataTokenReader.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <cmath>

namespace {

ShopLayout g_kLayout;

bool NextFinite(DataTokenReader& kReader, float& fValue)
{
    return kReader.NextFloat(fValue) && std::isfinite(fValue);
}

bool ReadLayout(DataTokenReader& kReader, ShopLayout& kLayout)
{
    if (!NextFinite(kReader, kLayout.ModelScaleX) || !NextFinite(kReader, kLayout.ModelScaleY))
        return false;
    if (!kReader.Skip() || !NextFinite(kReader, kLayout.MoreLeft[0]) || !NextFinite(kReader, kLayout.MoreLeft[1]))
        return false;
    if (!kReader.Skip() || !NextFinite(kReader, kLayout.MoreRight[0]) || !NextFinite(kReader, kLayout.MoreRight[1]))
        return false;
    for (int p = 0; p < SHOP_PAGE_COUNT; ++p) {
        ShopPageRecord& kPage = kLayout.Pages[p];
        if (!kReader.Skip() || !NextFinite(kReader, kPage.ColumnX) || !NextFinite(kReader, kPage.RowSpacing) ||
            !NextFinite(kReader, kPage.ChoiceX) || !NextFinite(kReader, kPage.ChoiceY))
            return false;
        for (ShopSlotRecord& kSlot : kLayout.Slots[p]) {
            std::string kLabel;
            if (!NextFinite(kReader, kSlot.X) || !NextFinite(kReader, kSlot.Y) ||
                !kReader.Next(kSlot.Model, SHOP_MODEL_NAME_MAX) || !NextFinite(kReader, kSlot.Scale) ||
                !NextFinite(kReader, kSlot.OffsetX) || !NextFinite(kReader, kSlot.OffsetY) || !kReader.Next(kLabel))
                return false;
            if (kLabel == "nil")
                kSlot.Label = 0;
            else if (!ParseIntToken(kLabel, kSlot.Label))
                kSlot.Label = 1;
            kSlot.CategoryMask = ShopCategoryMask(kSlot.Model);
        }
    }
    if (!kReader.Skip())
        return false;
    for (float& fScale : kLayout.WorkshopScale) {
        float fUnused = 0.0f;
        if (!NextFinite(kReader, fUnused) || !NextFinite(kReader, fScale))
            return false;
    }
    return true;
}

} // namespace

int ShopCategoryMask(const std::string& kModel)
{
    if (kModel.find("100") != std::string::npos)
        return SHOP_MASK_100CC;
    if (kModel.find("125") != std::string::npos)
        return SHOP_MASK_125CC;
    if (kModel.find("250") != std::string::npos)
        return SHOP_MASK_250CC;
    return SHOP_MASK_ALL;
}

bool ReadShopLayout(const char* pcPath)
{
    ShopLayout kLayout;
    std::FILE* pkFile = KartFopen(pcPath, "rt");
    bool bValid = false;
    if (pkFile) {
        DataTokenReader kReader(pkFile);
        bValid = ReadLayout(kReader, kLayout);
        std::fclose(pkFile);
    }
    if (!bValid) {
        OutputDebugStringA((std::string("LOAD ERROR: ") + pcPath + ": no shop layout, the shop offers nothing\n").c_str());
        g_kLayout = ShopLayout();
        return false;
    }
    kLayout.Valid = true;
    g_kLayout = kLayout;
    return true;
}

const ShopLayout& GetShopLayout()
{
    return g_kLayout;
}
