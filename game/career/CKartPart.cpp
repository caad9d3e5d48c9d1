// Part classes, the part catalogue and its costs file.
#include "game/career/CKartPart.h"

#include "game/shell/Anything.h"
#include "game/shell/StringTable.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int CATEGORIES = 3;
constexpr int PIPE_TYPE_COUNT = 2;

struct Catalogue {
    CTirePart akTires[TIRE_TYPE_COUNT];
    CEnginePart akEngines[CATEGORIES];
    CBrakePart akBrakes[CATEGORIES];
    CFramePart akFrames[CATEGORIES];
    CCrownPart akCrowns[CROWN_TYPE_COUNT];
    CTorsionPipePart akPipes[PIPE_TYPE_COUNT];
    float fBaseRepairCost = BASE_REPAIR_COST_DEFAULT;
};

Catalogue& GetCatalogue()
{
    static Catalogue s_kCatalogue = [] {
        Catalogue kCatalogue;
        return kCatalogue;
    }();
    static bool s_bBuilt = false;
    if (!s_bBuilt) {
        s_bBuilt = true;
        InitPartCatalogue();
    }
    return s_kCatalogue;
}

const char* const TIRE_MODELS[TIRE_TYPE_COUNT][2] = {
    {"data/menus/pneu_neuf_base01.NIF", "data/menus/pneu_usee_base01.NIF"},
    {"data/menus/pneu_neuf_luxe_vieux01.NIF", "data/menus/pneu_neuf_luxe_mou01.NIF"},
    {"data/menus/pneu_neuf_pluie01.NIF", "data/menus/pneu_usee_pluie01.NIF"}};
const char* const ENGINE_MODELS[CATEGORIES][2] = {
    {"data/menus/moteur_100cc_neuf_04.NIF", "data/menus/moteur_100cc_sale_03.NIF"},
    {"data/menus/moteur_125cc_neuf_06.NIF", "data/menus/moteur_125cc_sale_03.NIF"},
    {"data/menus/moteur_250cc_neuf_06.NIF", "data/menus/moteur_250cc_sale_03.NIF"}};

const char* const COST_KEYS[PART_COST_KEY_COUNT] = {
    "HARD_TIRE_COST", "SOFT_TIRE_COST", "RAIN_TIRE_COST",
    "ENGINE_100cc_COST", "ENGINE_125cc_COST", "ENGINE_250cc_COST",
    "ENGINE_100cc_REPAIR_COST", "ENGINE_125cc_REPAIR_COST", "ENGINE_250cc_REPAIR_COST",
    "BRAKE_100cc_COST", "BRAKE_125cc_COST", "BRAKE_250cc_COST",
    "FRAME_100cc_COST", "FRAME_125cc_COST", "FRAME_250cc_COST",
    "FRAME_100cc_REPAIR_COST", "FRAME_125cc_REPAIR_COST", "FRAME_250cc_REPAIR_COST",
    "CROWN_78_COST", "CROWN_79_COST", "CROWN_80_COST", "CROWN_81_COST",
    "CROWN_82_COST", "CROWN_83_COST", "CROWN_84_COST", "CROWN_85_COST",
    "FRONT_PIPE_COST", "BACK_PIPE_COST"};

// The field each key of COST_KEYS sets, in the same order.
int* CostTarget(Catalogue& kCatalogue, int iKey)
{
    if (iKey < 3)
        return &kCatalogue.akTires[iKey].Price;
    if (iKey < 6)
        return &kCatalogue.akEngines[iKey - 3].Price;
    if (iKey < 9)
        return &kCatalogue.akEngines[iKey - 6].RepairCost;
    if (iKey < 12)
        return &kCatalogue.akBrakes[iKey - 9].Price;
    if (iKey < 15)
        return &kCatalogue.akFrames[iKey - 12].Price;
    if (iKey < 18)
        return &kCatalogue.akFrames[iKey - 15].RepairCost;
    if (iKey < 26)
        return &kCatalogue.akCrowns[iKey - 18].Price;
    return &kCatalogue.akPipes[iKey - 26].Price;
}

class PartCosts : public Anything {
public:
    explicit PartCosts(Catalogue& kCatalogue)
    {
        for (int i = 0; i < PART_COST_KEY_COUNT; ++i)
            AddProperty(COST_KEYS[i], ScriptBinding::BindInt(CostTarget(kCatalogue, i)));
        AddProperty("BASE_REPAIR_COST", ScriptBinding::BindFloat(&kCatalogue.fBaseRepairCost));
    }
};

bool InRange(int iId, int iFirst, int iCount)
{
    return iId >= iFirst && iId < iFirst + iCount;
}

} // namespace

std::string CKartPart::GetNameText() const
{
    return GetLocalString(PART_NAME_TEXT + PART_TEXT_STEP * KartPartId);
}

std::string CKartPart::GetSaleText() const
{
    return GetLocalString(PART_SALE_TEXT + PART_TEXT_STEP * KartPartId);
}

int CKartPart::GetRepairCost() const
{
    if (Damage == 0.0f)
        return 0;
    float fRaw = (Damage + GetBaseRepairCost()) * static_cast<float>(RepairCost);
    if (!(fRaw > 0.0f))
        return 0;
    // Costs beyond what money can hold stay at the largest multiple of 5 an int holds.
    constexpr double MAX_COST = 2147483645.0;
    double dRaw = static_cast<double>(fRaw);
    if (dRaw >= MAX_COST)
        return static_cast<int>(MAX_COST);
    long long llQuotient = static_cast<long long>(std::floor(dRaw)) / 5;
    if (dRaw == 5.0 * static_cast<double>(llQuotient))
        return static_cast<int>(5 * llQuotient);
    return static_cast<int>(5 * (llQuotient + 1));
}

int CKartPart::Repair()
{
    if (!IsRepairable())
        return 0;
    int iCost = GetRepairCost();
    Damage = 0.0f;
    return iCost;
}

const char* CTirePart::GetNewModel() const
{
    return InRange(KartPartId, PART_HARD_TIRES, TIRE_TYPE_COUNT) ? TIRE_MODELS[KartPartId][0]
                                                                  : PLACEHOLDER_PART_MODEL;
}

const char* CTirePart::GetWornModel() const
{
    return InRange(KartPartId, PART_HARD_TIRES, TIRE_TYPE_COUNT) ? TIRE_MODELS[KartPartId][1]
                                                                  : PLACEHOLDER_PART_MODEL;
}

const char* CBrakePart::GetNewModel() const
{
    return InRange(KartPartId, PART_BRAKE_100, CATEGORIES) ? "data/menus/brake.NIF"
                                                            : PLACEHOLDER_PART_MODEL;
}

const char* CEnginePart::GetNewModel() const
{
    return InRange(KartPartId, PART_ENGINE_100, CATEGORIES)
               ? ENGINE_MODELS[KartPartId - PART_ENGINE_100][0]
               : PLACEHOLDER_PART_MODEL;
}

const char* CEnginePart::GetWornModel() const
{
    return InRange(KartPartId, PART_ENGINE_100, CATEGORIES)
               ? ENGINE_MODELS[KartPartId - PART_ENGINE_100][1]
               : PLACEHOLDER_PART_MODEL;
}

const char* CFramePart::GetNewModel() const
{
    return "data/menus/ph_chassis_neuf_05.NIF";
}

const char* CFramePart::GetWornModel() const
{
    return "data/menus/ph_chassis_sale_03.NIF";
}

const char* CCrownPart::GetNewModel() const
{
    return "data/menus/couronne_finale.NIF";
}

const char* CTorsionPipePart::GetNewModel() const
{
    return "data/menus/barre.NIF";
}

void InitPartCatalogue()
{
    Catalogue& kCatalogue = GetCatalogue();
    const int aiTirePrices[TIRE_TYPE_COUNT] = {99240, 99280, 99280};
    for (int i = 0; i < TIRE_TYPE_COUNT; ++i)
        kCatalogue.akTires[i] = CTirePart(0, aiTirePrices[i], PART_HARD_TIRES + i);
    const int aiEnginePrices[CATEGORIES] = {99640, 99750, 99850};
    const int aiEngineRepair[CATEGORIES] = {10, 12, 20};
    const int aiBrakePrices[CATEGORIES] = {99220, 99220, 99440};
    const int aiFramePrices[CATEGORIES] = {99550, 99650, 99850};
    const int aiFrameRepair[CATEGORIES] = {995, 997, 9915};
    for (int c = 0; c < CATEGORIES; ++c) {
        kCatalogue.akEngines[c] = CEnginePart(aiEngineRepair[c], aiEnginePrices[c], PART_ENGINE_100 + c);
        kCatalogue.akBrakes[c] = CBrakePart(0, aiBrakePrices[c], PART_BRAKE_100 + c);
        kCatalogue.akFrames[c] = CFramePart(aiFrameRepair[c], aiFramePrices[c], PART_FRAME_100 + c);
    }
    for (int i = 0; i < CROWN_TYPE_COUNT; ++i) {
        kCatalogue.akCrowns[i] = CCrownPart(0, 99200, PART_CROWN_78 + i);
        kCatalogue.akCrowns[i].NbTeeths = PART_CROWN_78 + i + 66;
    }
    for (int i = 0; i < PIPE_TYPE_COUNT; ++i)
        kCatalogue.akPipes[i] = CTorsionPipePart(0, 99120, PART_FRONT_PIPE + i);
    kCatalogue.fBaseRepairCost = BASE_REPAIR_COST_DEFAULT;
}

int ReadPartCosts(const char* pcPath)
{
    PartCosts kCosts(GetCatalogue());
    return kCosts.LoadFile(pcPath, false);
}

const char* GetPartCostKey(int i)
{
    return i >= 0 && i < PART_COST_KEY_COUNT ? COST_KEYS[i] : nullptr;
}

float GetBaseRepairCost()
{
    return GetCatalogue().fBaseRepairCost;
}

const CKartPart* GetPartPrototype(int iId)
{
    Catalogue& kCatalogue = GetCatalogue();
    if (InRange(iId, PART_HARD_TIRES, TIRE_TYPE_COUNT))
        return &kCatalogue.akTires[iId];
    if (InRange(iId, PART_ENGINE_100, CATEGORIES))
        return &kCatalogue.akEngines[iId - PART_ENGINE_100];
    if (InRange(iId, PART_BRAKE_100, CATEGORIES))
        return &kCatalogue.akBrakes[iId - PART_BRAKE_100];
    if (InRange(iId, PART_FRAME_100, CATEGORIES))
        return &kCatalogue.akFrames[iId - PART_FRAME_100];
    if (InRange(iId, PART_CROWN_78, CROWN_TYPE_COUNT))
        return &kCatalogue.akCrowns[iId - PART_CROWN_78];
    if (InRange(iId, PART_FRONT_PIPE, PIPE_TYPE_COUNT))
        return &kCatalogue.akPipes[iId - PART_FRONT_PIPE];
    return nullptr;
}

const CTirePart& GetTirePrototype(int iIndex)
{
    return GetCatalogue().akTires[std::clamp(iIndex, 0, TIRE_TYPE_COUNT - 1)];
}

const CEnginePart& GetEnginePrototype(int iCategory)
{
    return GetCatalogue().akEngines[std::clamp(iCategory, 0, CATEGORIES - 1)];
}

const CBrakePart& GetBrakePrototype(int iCategory)
{
    return GetCatalogue().akBrakes[std::clamp(iCategory, 0, CATEGORIES - 1)];
}

const CFramePart& GetFramePrototype(int iCategory)
{
    return GetCatalogue().akFrames[std::clamp(iCategory, 0, CATEGORIES - 1)];
}

const CCrownPart& GetCrownPrototype(int iIndex)
{
    return GetCatalogue().akCrowns[std::clamp(iIndex, 0, CROWN_TYPE_COUNT - 1)];
}

const CTorsionPipePart& GetPipePrototype(int iIndex)
{
    return GetCatalogue().akPipes[std::clamp(iIndex, 0, PIPE_TYPE_COUNT - 1)];
}
