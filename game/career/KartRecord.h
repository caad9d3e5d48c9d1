// KartRecord: a contestant's kart (seven fitted parts, spare stock, money) and its
// championship record (points, places, sponsors, levels), with the fitting operations
// that move parts between the kart, the catalogue and the stock.
#pragma once

#include "game/career/CKartPart.h"

#include <string>
#include <vector>

constexpr int SPONSOR_SLOT_COUNT = 5;
// Longest earnings text, terminator excluded.
constexpr int EARNING_TEXT_MAX = 99;

// Activity of a kart in and after a race.
enum KartActivity : int {
    ACTIVITY_RACING = 0,
    ACTIVITY_OUT = 1,
    ACTIVITY_DISQUALIFIED = 2,
    ACTIVITY_FINISHED = 3
};

class KartRecord {
public:
    KartRecord() = default;

    // Fits the default parts of class 0-2 (a class outside is kept to 0-2). With bFull
    // every value of the defaults is taken (class 0 then brakes only at the rear);
    // otherwise tyre pressures, brake shares and the frame's adjustments stay. The engine
    // and the crown of 81 teeth are always fitted, the torsion pipes taken off (not
    // stored); the stock is not touched.
    void FitParts(int iCategory, bool bFull);
    void StoreTires(bool bFront, bool bRear);
    void StoreBrakes(bool bFront, bool bRear);
    void StoreEngine();
    void StoreFrame();
    void StoreCrown();
    void RemoveTorsionPipes(bool bFront, bool bBack);
    void CopySetup(const CTirePart& kTires, bool bFront, bool bRear);
    void InstallBrakes(const CBrakePart& kBrake, bool bFront, bool bRear);
    void InstallFrame(const CFramePart& kFrame);

    // Records a money change in the earnings statement and in Cash. With a first detail
    // the line is a sub-line ("     - <detail1><detail2>") of the group headed "<label>:",
    // made at the end when there is none yet; without one (and no group) the label is a
    // line of its own. Texts are cut to EARNING_TEXT_MAX characters. With a position of 0
    // or more a new line goes to the top instead (the career always passes -1).
    void AddEarning(int iAmount, const std::string& kLabel, const char* pcDetail1 = nullptr,
                    const char* pcDetail2 = nullptr, int iPosition = -1);
    void ClearEarnings();
    // Cash += the amount, worked out in 64 bits and kept to Cash's range.
    void AddCash(long long llAmount);

    int Points = 0;
    int QualifPos = 0;
    float MarketValue = 0.0f;
    bool Sponsor[SPONSOR_SLOT_COUNT] = {};
    int NbPole = 0;
    int NbFirstPos = 0;
    int NbSecondPos = 0;
    int NbThirdPos = 0;
    int m_iIndexAIPlayer = 0;
    bool IsPlayer = false;
    float Agressivity = 0.0f;
    float Experience = 0.0f;
    float RaceLevel = 0.0f;

    CTirePart FrontTires;
    CTirePart RearTires;
    CBrakePart FrontBrake;
    CBrakePart RearBrake;
    CEnginePart Engine;
    CFramePart Frame;
    CCrownPart Crown;
    bool FrontTorsionPipe = false;
    bool BackTorsionPipe = false;

    std::vector<CTirePart> SpareFrontTires;
    std::vector<CTirePart> SpareRearTires;
    std::vector<CBrakePart> SpareFrontBrakes;
    std::vector<CBrakePart> SpareRearBrakes;
    std::vector<CEnginePart> SpareEngines;
    std::vector<CFramePart> SpareFrames;
    std::vector<CCrownPart> SpareCrowns;
    int BackFrontTorsionPipeCount = 0;
    int BackBackTorsionPipeCount = 0;

    std::vector<std::string> EarningTexts;
    std::vector<int> EarningAmounts;
    int Cash = 0;
    int Activity = ACTIVITY_OUT;
};

// Money is a signed 32-bit number: a sum or a negation beyond it (a file may hold any
// amount) stays at its nearest end instead of wrapping.
int ClampMoney(long long llAmount);
// What charging a price or fee adds: its negation, kept to the money range.
int ChargeOf(int iPrice);

// Sorts the seven spare lists in place: by part type, then by whole-percent wear (least
// worn first); parts equal in both keep their order.
void SortSpareParts(KartRecord& kRecord);
