// Kart records and parts fitting.
#include "game/career/KartRecord.h"

#include <algorithm>
#include <cmath>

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
