// ShopLayout: where the parts purchase screen places its offers and which models they
// show, and the workshop's model scales, read from "data/scripts/shop.txt".
#pragma once

#include <string>

constexpr const char* SHOP_LAYOUT_PATH = "data/scripts/shop.txt";
constexpr int SHOP_PAGE_COUNT = 6;
constexpr int SHOP_SLOTS_PER_PAGE = 8;
constexpr int WORKSHOP_KIND_COUNT = 9;
// Longest model file name kept.
constexpr std::size_t SHOP_MODEL_NAME_MAX = 39;
constexpr const char* SHOP_EMPTY_SLOT = "END";
// Category mask bits.
constexpr int SHOP_MASK_100CC = 1;
constexpr int SHOP_MASK_125CC = 2;
constexpr int SHOP_MASK_250CC = 4;
constexpr int SHOP_MASK_ALL = 7;

struct ShopPageRecord {
    float ColumnX = 0.0f;
    float RowSpacing = 0.0f;
    float ChoiceX = 0.0f;
    float ChoiceY = 0.0f;
};

struct ShopSlotRecord {
    float X = 0.0f;
    float Y = 0.0f;
    std::string Model = SHOP_EMPTY_SLOT;
    float Scale = 0.0f;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;
    int Label = 0;
    int CategoryMask = SHOP_MASK_ALL;
};

struct ShopLayout {
    // False until a whole file was read: the purchase screen then offers nothing.
    bool Valid = false;
    float ModelScaleX = 1.0f;
    float ModelScaleY = 1.0f;
    float MoreLeft[2] = {};
    float MoreRight[2] = {};
    ShopPageRecord Pages[SHOP_PAGE_COUNT];
    ShopSlotRecord Slots[SHOP_PAGE_COUNT][SHOP_SLOTS_PER_PAGE];
    float WorkshopScale[WORKSHOP_KIND_COUNT] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

// Reads the layout (model names cut to 39 characters, a label that is not a number reads
// as 1). A missing file or one that ends early, or a number that is not finite, leaves an
// invalid layout and a "LOAD ERROR" line. Answers whether the layout is valid.
bool ReadShopLayout(const char* pcPath = SHOP_LAYOUT_PATH);
const ShopLayout& GetShopLayout();
// The category mask a model file name gives: 100cc, 125cc or 250cc alone when the name
// holds "100", "125" or "250" (tested in that order), else all three.
int ShopCategoryMask(const std::string& kModel);
