// Kart records and parts fitting.
#include "game/career/KartRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Copies a catalogue part's values onto a fitted part, keeping one adjustment.
template <class Part, class Field>
void CopyKeeping(Part& kTarget, const Part& kSource, Field Part::*pField)
{
    Field kKept = kTarget.*pField;
    kTarget = kSource;
    kTarget.*pField = kKept;
}

// The whole part of a wear value as the sort key takes it; out-of-range wear sorts at the
// ends instead of overflowing.
long long WholeWear(float fDamage)
{
    if (!(fDamage == fDamage))
        return 0;
    if (fDamage > 1.0e9f)
        return 1000000000LL;
    if (fDamage < -1.0e9f)
        return -1000000000LL;
    return static_cast<long long>(std::trunc(fDamage));
}

template <class Part>
void SortList(std::vector<Part>& kList)
{
    std::stable_sort(kList.begin(), kList.end(), [](const Part& kA, const Part& kB) {
        if (kA.KartPartId != kB.KartPartId)
            return kA.KartPartId < kB.KartPartId;
        return WholeWear(kA.Damage) < WholeWear(kB.Damage);
    });
}

} // namespace

void KartRecord::FitParts(int iCategory, bool bFull)
{
    iCategory = std::clamp(iCategory, 0, 2);
    const CTirePart& kTires = GetTirePrototype(0);
    const CBrakePart& kBrake = GetBrakePrototype(iCategory);
    if (bFull) {
        FrontTires = kTires;
        RearTires = kTires;
        FrontBrake = kBrake;
        RearBrake = kBrake;
        Frame = GetFramePrototype(iCategory);
        if (iCategory == 0) {
            FrontBrake.Percent = 0.0f;
            RearBrake.Percent = 100.0f;
        }
    } else {
        CopySetup(kTires, true, true);
        InstallBrakes(kBrake, true, true);
        InstallFrame(GetFramePrototype(iCategory));
    }
    Engine = GetEnginePrototype(iCategory);
    Crown = GetCrownPrototype(DEFAULT_CROWN_INDEX);
    FrontTorsionPipe = false;
    BackTorsionPipe = false;
}

void KartRecord::StoreTires(bool bFront, bool bRear)
{
    if (bFront)
        SpareFrontTires.push_back(FrontTires);
    if (bRear)
        SpareRearTires.push_back(RearTires);
}

void KartRecord::StoreBrakes(bool bFront, bool bRear)
{
    if (bFront)
        SpareFrontBrakes.push_back(FrontBrake);
    if (bRear)
        SpareRearBrakes.push_back(RearBrake);
}

void KartRecord::StoreEngine()
{
    SpareEngines.push_back(Engine);
}

void KartRecord::StoreFrame()
{
    SpareFrames.push_back(Frame);
}

void KartRecord::StoreCrown()
{
    SpareCrowns.push_back(Crown);
}

void KartRecord::RemoveTorsionPipes(bool bFront, bool bBack)
{
    if (bFront && FrontTorsionPipe) {
        FrontTorsionPipe = false;
        ++BackFrontTorsionPipeCount;
    }
    if (bBack && BackTorsionPipe) {
        BackTorsionPipe = false;
        ++BackBackTorsionPipeCount;
    }
}

void KartRecord::CopySetup(const CTirePart& kTires, bool bFront, bool bRear)
{
    if (bFront)
        CopyKeeping(FrontTires, kTires, &CTirePart::Pressure);
    if (bRear)
        CopyKeeping(RearTires, kTires, &CTirePart::Pressure);
}

void KartRecord::InstallBrakes(const CBrakePart& kBrake, bool bFront, bool bRear)
{
    if (bFront)
        CopyKeeping(FrontBrake, kBrake, &CBrakePart::Percent);
    if (bRear)
        CopyKeeping(RearBrake, kBrake, &CBrakePart::Percent);
}

void KartRecord::InstallFrame(const CFramePart& kFrame)
{
    CFramePart kKept = Frame;
    Frame = kFrame;
    Frame.WheelSpacingFront = kKept.WheelSpacingFront;
    Frame.WheelSpacingBack = kKept.WheelSpacingBack;
    Frame.Percent = kKept.Percent;
    Frame.Rigidity = kKept.Rigidity;
}

void SortSpareParts(KartRecord& kRecord)
{
    SortList(kRecord.SpareFrontTires);
    SortList(kRecord.SpareRearTires);
    SortList(kRecord.SpareFrontBrakes);
    SortList(kRecord.SpareRearBrakes);
    SortList(kRecord.SpareEngines);
    SortList(kRecord.SpareFrames);
    SortList(kRecord.SpareCrowns);
}

// ---- earnings statement ------------------------------------------------------------------

namespace {

bool IsSubLine(const std::string& kLine)
{
    return !kLine.empty() && kLine[0] == ' ';
}

std::string CutEarningText(std::string kText)
{
    if (kText.size() > static_cast<std::size_t>(EARNING_TEXT_MAX))
        kText.resize(static_cast<std::size_t>(EARNING_TEXT_MAX));
    return kText;
}

} // namespace

void KartRecord::AddEarning(int iAmount, const std::string& kLabel, const char* pcDetail1, const char* pcDetail2,
                            int iPosition)
{
    const std::string kHeader = CutEarningText(kLabel + ":");
    std::size_t uiInsert = EarningTexts.size();
    std::size_t uiAmount = EarningAmounts.size();
    bool bFound = false;
    if (iPosition < 0) {
        std::size_t uiCounted = 0;
        for (std::size_t i = 0; i < EarningTexts.size(); ++i) {
            const std::string& kLine = EarningTexts[i];
            if (!bFound && kLine == kHeader) {
                bFound = true;
                std::size_t j = i + 1;
                while (j < EarningTexts.size() && IsSubLine(EarningTexts[j])) {
                    ++uiCounted;
                    ++j;
                }
                uiInsert = j;
                uiAmount = uiCounted;
                break;
            }
            // One amount per sub-line and per single entry; a group header has none.
            bool bHeader = !IsSubLine(kLine) && i + 1 < EarningTexts.size() && IsSubLine(EarningTexts[i + 1]);
            if (!bHeader)
                ++uiCounted;
        }
    } else {
        uiInsert = 0;
        uiAmount = 0;
    }
    AddCash(iAmount);
    const std::string kSubLine =
        CutEarningText(std::string("     - ") + (pcDetail1 ? pcDetail1 : "") + (pcDetail2 ? pcDetail2 : ""));
    auto kAt = EarningTexts.begin() + static_cast<std::ptrdiff_t>(uiInsert);
    if (bFound) {
        EarningTexts.insert(kAt, kSubLine);
    } else if (pcDetail1) {
        kAt = EarningTexts.insert(kAt, kHeader);
        EarningTexts.insert(kAt + 1, kSubLine);
    } else {
        EarningTexts.insert(kAt, CutEarningText(kLabel));
    }
    // The amount list may be shorter than the lines say (a damaged saved game): the
    // amount then goes to its end.
    uiAmount = std::min(uiAmount, EarningAmounts.size());
    EarningAmounts.insert(EarningAmounts.begin() + static_cast<std::ptrdiff_t>(uiAmount), iAmount);
}

void KartRecord::AddCash(long long llAmount)
{
    Cash = ClampMoney(static_cast<long long>(Cash) + llAmount);
}

int ClampMoney(long long llAmount)
{
    return static_cast<int>(std::clamp<long long>(llAmount, INT32_MIN, INT32_MAX));
}

int ChargeOf(int iPrice)
{
    return ClampMoney(-static_cast<long long>(iPrice));
}

void KartRecord::ClearEarnings()
{
    EarningTexts.clear();
    EarningAmounts.clear();
}
