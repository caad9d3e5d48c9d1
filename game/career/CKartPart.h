// CKartPart and its six part classes, the catalogue of the 22 part types with their prices
// and repair factors (read from "Data/championnat/parts.txt"), and the repair-cost rule.
#pragma once

#include <string>

constexpr const char* PART_COSTS_PATH = "Data/championnat/parts.txt";
constexpr int PART_TYPE_COUNT = 22;
constexpr int PART_NAME_TEXT = 600;
constexpr int PART_SALE_TEXT = 601;
constexpr int PART_TEXT_STEP = 5;
constexpr float BASE_REPAIR_COST_DEFAULT = 9915.0f;
constexpr const char* PLACEHOLDER_PART_MODEL = "data/menus/bidon.NIF";

// Part type numbers.
enum KartPartType : int {
    PART_HARD_TIRES = 0,
    PART_SOFT_TIRES = 1,
    PART_RAIN_TIRES = 2,
    PART_ENGINE_100 = 3,
    PART_BRAKE_100 = 6,
    PART_FRAME_100 = 9,
    PART_CROWN_78 = 12,
    PART_CROWN_85 = 19,
    PART_FRONT_PIPE = 20,
    PART_BACK_PIPE = 21
};
constexpr int TIRE_TYPE_COUNT = 3;
constexpr int CROWN_TYPE_COUNT = 8;
// The crown that karts get by default: 81 teeth.
constexpr int DEFAULT_CROWN_INDEX = 3;

class CKartPart {
public:
    CKartPart() = default;
    CKartPart(int iRepairCost, int iPrice, int iId) : RepairCost(iRepairCost), Price(iPrice), KartPartId(iId) {}
    virtual ~CKartPart() = default;
    CKartPart(const CKartPart&) = default;
    CKartPart& operator=(const CKartPart&) = default;

    virtual const char* GetNewModel() const = 0;
    virtual const char* GetWornModel() const = 0;
    virtual bool IsRepairable() const { return false; }
    virtual bool ShowsWear() const { return IsRepairable(); }

    std::string GetNameText() const;
    std::string GetSaleText() const;
    // Dollars to repair: 0 for an undamaged part, else (Damage + base) × RepairCost rounded
    // up to a multiple of 5.
    int GetRepairCost() const;
    // 0 for a part that cannot be repaired; otherwise the cost, and the damage is cleared.
    int Repair();
    bool NeedsRepair() const { return IsRepairable() && Damage != 0.0f; }

    int RepairCost = 0;
    float Damage = 0.0f;
    int Price = 0;
    int KartPartId = 0;
};

class CTirePart : public CKartPart {
public:
    using CKartPart::CKartPart;
    const char* GetNewModel() const override;
    const char* GetWornModel() const override;
    bool ShowsWear() const override { return true; }
    float Pressure = 1.0f;
};

class CBrakePart : public CKartPart {
public:
    using CKartPart::CKartPart;
    const char* GetNewModel() const override;
    const char* GetWornModel() const override { return GetNewModel(); }
    bool ShowsWear() const override { return true; }
    float Percent = 50.0f;
};

class CEnginePart : public CKartPart {
public:
    using CKartPart::CKartPart;
    const char* GetNewModel() const override;
    const char* GetWornModel() const override;
    bool IsRepairable() const override { return true; }
};

class CFramePart : public CKartPart {
public:
    using CKartPart::CKartPart;
    const char* GetNewModel() const override;
    const char* GetWornModel() const override;
    bool IsRepairable() const override { return true; }
    float WheelSpacingFront = 1070.0f;
    float WheelSpacingBack = 1080.0f;
    float Percent = 50.0f;
    float Rigidity = 50.0f;
    float DefaultWheelSpaceFront = 1070.0f;
    float DefaultWheelSpaceRear = 1080.0f;
};

class CCrownPart : public CKartPart {
public:
    using CKartPart::CKartPart;
    const char* GetNewModel() const override;
    const char* GetWornModel() const override { return GetNewModel(); }
    int NbTeeths = 0;
    // Three values every catalogue crown carries unchanged and every copy keeps.
    float m_fFactorA = 1.0f;
    float m_fFactorB = 1.0f;
    int m_iReferenceTeeth = 81;
};

class CTorsionPipePart : public CKartPart {
public:
    using CKartPart::CKartPart;
    const char* GetNewModel() const override;
    const char* GetWornModel() const override { return GetNewModel(); }
};

// Builds the 22 prototypes with their default prices and repair factors and sets the
// base repair cost to its default.
void InitPartCatalogue();
// Reads the prices and repair factors strictly; keys may stand in any order and an absent
// key keeps its value. Answers the script load's result (0 loaded, -1 no file, -2 a line
// that is not one of the keys or not a number; the values before it stay).
int ReadPartCosts(const char* pcPath = PART_COSTS_PATH);
// The keys of parts.txt in table order (28 keys besides BASE_REPAIR_COST).
constexpr int PART_COST_KEY_COUNT = 28;
const char* GetPartCostKey(int i);

float GetBaseRepairCost();
// Prototype of a part type; null outside 0-21.
const CKartPart* GetPartPrototype(int iKartPartId);
// Typed prototypes: tyres 0-2, engines/brakes/frames by category 0-2, crowns 0-7, pipes 0-1.
const CTirePart& GetTirePrototype(int iIndex);
const CEnginePart& GetEnginePrototype(int iCategory);
const CBrakePart& GetBrakePrototype(int iCategory);
const CFramePart& GetFramePrototype(int iCategory);
const CCrownPart& GetCrownPrototype(int iIndex);
const CTorsionPipePart& GetPipePrototype(int iIndex);
