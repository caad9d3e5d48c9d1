// Fuzz target: arbitrary bytes as a kart property file. A file that loads and passes the
// checks goes through the career set-up and the crown lookup, and its body is made in a
// physics world (which must accept it: the checks guarantee a mass above 0).
#include "game/race/KartPhysicsProperties.h"
#include "game/race/fuzz/FuzzInputFile.h"
#include "platform/physkit/KitWorld.h"
#include "platform/win32/Win32Debug.h"

namespace {

struct FuzzRecord : IKartRecordParts {
    float GetDamage(Part) const override { return 10.0f; }
    void SetDamage(Part, float) override {}
    int GetTyreCompound(bool bRear) const override { return bRear ? 2 : 7; }
    float GetTyrePressure(bool) const override { return 0.5f; }
    float GetBrakePercentage(bool bRear) const override { return bRear ? 60.0f : 40.0f; }
    float GetFrameReferenceWidth(bool) const override { return 1.0f; }
    float GetFrameTrackWidth(bool) const override { return 1.1f; }
    float GetFrameSetupA() const override { return 30.0f; }
    float GetFrameSetupB() const override { return 70.0f; }
    int GetCrownTeeth() const override { return 200; }
    void SetCrownFactors(float, float) override {}
    void SetCrownFollowingValue(float) override {}
    int GetFrontPipe() const override { return 1; }
    int GetRearPipe() const override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    static KitWorld* s_pkWorld = [] {
        KartSetDebugOutputSink([](const char*) {});
        return new KitWorld;
    }();
    const std::string kPath = WriteFuzzInput(pData, uiSize, ".txt");
    KartPhysicsProperties kProperties;
    std::string kError;
    if (kProperties.LoadOne(kPath, kError) && kProperties.Validate(kError)) {
        FuzzRecord kRecord;
        kProperties.ApplyKartRecord(kRecord, true);
        kProperties.ApplyCrown(&kRecord);
        for (int g = -1; g <= kProperties.GetGearCount(); ++g)
            (void)(kProperties.GetGearRatio(g) + kProperties.GetMaxEngineRpm(g));
        KitMovableTemplate kBody;
        kBody.pkShape = KitShape::CreateBox({1, 0.3f, 1.6f});
        kBody.fMass = kProperties.body_mass;
        KitObject* pkBody = s_pkWorld->CreateMovableObject(kBody, {});
        if (!pkBody)
            __builtin_trap();
        s_pkWorld->DeleteObject(pkBody);
    } else if (kError.empty()) {
        __builtin_trap();
    }
    std::remove(kPath.c_str());
    return 0;
}
