// KartPhysicsProperties: binding of the property keys, the file sequence of a kart, the
// checks that keep a damaged file out of a race, the career set-up and the crown lookup.
#include "game/race/KartPhysicsProperties.h"

#include "platform/win32/Win32Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Gear counts beyond this are a fault of the data.
constexpr int MAX_GEARS = 16;

#define KART_PHYSICS_COUNT(name, key, kind) +1
constexpr int BOUND_KEYS = 0 KART_PHYSICS_KEYS(KART_PHYSICS_COUNT);
#undef KART_PHYSICS_COUNT
static_assert(BOUND_KEYS == KartPhysicsProperties::KEY_COUNT, "every property key is bound");

void LogLoadError(const std::string& kText)
{
    OutputDebugStringA(("LOAD ERROR: " + kText + "\n").c_str());
}

std::string Format(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pcFormat, ...)
{
    char acText[512];
    va_list kArgs;
    va_start(kArgs, pcFormat);
    std::vsnprintf(acText, sizeof(acText), pcFormat, kArgs);
    va_end(kArgs);
    return acText;
}

const char* const s_apcCategory[3] = {"100cc", "125cc", "250cc"};

} // namespace

KartPhysicsProperties::KartPhysicsProperties()
{
#define KART_PHYSICS_BIND_F(name, key) AddProperty(key, ScriptBinding::BindFloat(&name));
#define KART_PHYSICS_BIND_I(name, key) AddProperty(key, ScriptBinding::BindInt(&name));
#define KART_PHYSICS_BIND_B(name, key) AddProperty(key, ScriptBinding::BindBool(&name));
#define KART_PHYSICS_BIND_L(name, key) AddProperty(key, ScriptBinding::BindFloatList(&name));
#define KART_PHYSICS_BIND(name, key, kind) KART_PHYSICS_BIND_##kind(name, key)
    KART_PHYSICS_KEYS(KART_PHYSICS_BIND)
#undef KART_PHYSICS_BIND
}

float KartPhysicsProperties::ListValue(const ScriptArray<float>& kList, int iIndex)
{
    const int iCount = kList.GetCount();
    if (iCount <= 0)
        return 0.0f;
    return kList.GetAt(std::clamp(iIndex, 0, iCount - 1));
}

bool KartPhysicsProperties::LoadOne(const std::string& kPath, std::string& kError)
{
    const int iResult = LoadFile(kPath.c_str(), false);
    m_kLastFile = kPath;
    if (iResult == SCRIPT_FILE_CANNOT_OPEN) {
        kError = Format("kart properties \"%s\" cannot be opened", kPath.c_str());
        return false;
    }
    if (iResult != SCRIPT_FILE_OK) {
        kError = Format("kart properties \"%s\": line %d cannot be read", kPath.c_str(),
                        GetReader().GetLineNumber());
        return false;
    }
    return true;
}

bool KartPhysicsProperties::Validate(std::string& kError) const
{
    const char* pcFile = m_kLastFile.c_str();
    auto Fail = [&](const std::string& kWhat) {
        kError = Format("kart properties (last file \"%s\"): %s", pcFile, kWhat.c_str());
        return false;
    };
    if (!std::isfinite(body_mass) || !(body_mass > 0.0f))
        return Fail(Format("body_mass %g is not above 0", body_mass));
    if (!(wheel_mass_front > 0.0f) || !(wheel_mass_rear > 0.0f))
        return Fail("a wheel mass is not above 0");
    if (!(wheel_radius_factor > 0.0f) || !std::isfinite(wheel_radius_factor))
        return Fail("wheel_radius_factor is not above 0");
    if (!(max_speed > 0.0f) || !std::isfinite(max_speed))
        return Fail("max_speed is not above 0");
    if (nr_of_gears < 1 || nr_of_gears > MAX_GEARS)
        return Fail(Format("nr_of_gears %d is outside 1-%d", nr_of_gears, MAX_GEARS));
    const struct {
        const char* pcName;
        const ScriptArray<float>* pkList;
    } akGearLists[] = {{"gear_ratio", &gear_ratio},
                       {"max_engine_rpm", &max_engine_rpm},
                       {"min_engine_rpm", &min_engine_rpm}};
    for (const auto& k : akGearLists)
        if (k.pkList->GetCount() < nr_of_gears)
            return Fail(Format("%s has %d entries for %d gears", k.pcName, k.pkList->GetCount(),
                               nr_of_gears));
    const struct {
        const char* pcName;
        const ScriptArray<float>* pkList;
    } akCrownLists[] = {{"Crown.Speed.Factor", &Crown_Speed_Factor},
                        {"Crown.Accel.Factor", &Crown_Accel_Factor},
                        {"Crown.Slope.Factor", &Crown_Slope_Factor},
                        {"Crown.MaxRpmTorque", &Crown_MaxRpmTorque}};
    for (const auto& k : akCrownLists)
        if (k.pkList->GetCount() < 1)
            return Fail(Format("%s is empty", k.pcName));
    return true;
}

bool KartPhysicsProperties::LoadProperties(const KartPropertyRequest& kRequest,
                                           std::string& kError)
{
    if (kRequest.m_iCategory < 0 || kRequest.m_iCategory > 2) {
        kError = Format("kart category %d is outside 0-2", kRequest.m_iCategory);
        return false;
    }
    const char* pcClass = s_apcCategory[kRequest.m_iCategory];
    std::vector<std::string> kFiles;
    kFiles.push_back(kRequest.m_kFolder + "CommonKartProperties.txt");
    kFiles.push_back(kRequest.m_kFolder +
                     Format(kRequest.m_bAI ? "kartproperties_AI_%s.txt" : "kartproperties_%s.txt",
                            pcClass));
    if (!kRequest.m_bAI && !kRequest.m_bCareer)
        kFiles.push_back(kRequest.m_kFolder + Format("prebuilt_%s_%d.txt", pcClass,
                                                     kRequest.m_iPreferredPrebuilt + 1));
    // Lists append in the script format; a later file that names a list replaces it.
    ScriptArray<float>* const apkLists[] = {
#define KART_PHYSICS_LIST_F(name)
#define KART_PHYSICS_LIST_I(name)
#define KART_PHYSICS_LIST_B(name)
#define KART_PHYSICS_LIST_L(name) &name,
#define KART_PHYSICS_LIST(name, key, kind) KART_PHYSICS_LIST_##kind(name)
        KART_PHYSICS_KEYS(KART_PHYSICS_LIST)
#undef KART_PHYSICS_LIST
    };
    for (const std::string& kPath : kFiles) {
        std::vector<ScriptArray<float>> kBefore;
        for (ScriptArray<float>* pkList : apkLists) {
            kBefore.push_back(*pkList);
            pkList->Clear();
        }
        const bool bLoaded = LoadOne(kPath, kError);
        for (size_t i = 0; i < kBefore.size(); ++i)
            if (apkLists[i]->GetCount() == 0)
                *apkLists[i] = kBefore[i];
        if (!bLoaded) {
            LogLoadError(kError);
            return false;
        }
    }
    if (!Validate(kError)) {
        LogLoadError(kError);
        return false;
    }
    m_fFrontWheelRadius = wheel_radius_factor * kRequest.m_fFrontWheelSize;
    m_fRearWheelRadius = wheel_radius_factor * kRequest.m_fRearWheelSize;
    engine_power *= 745.7f;
    carbu_speed_threshold *= 0.1388889f;
    return true;
}

void KartPhysicsProperties::ApplyKartRecord(IKartRecordParts& kRecord, bool bBadWeather)
{
    float* const apfFriction[2] = {&wheel_friction_factor_front, &wheel_friction_factor_rear};
    for (int iAxle = 0; iAxle < 2; ++iAxle) {
        const bool bRear = iAxle == 1;
        float fCompound = 1.0f;
        switch (kRecord.GetTyreCompound(bRear)) {
        case 0: fCompound = bBadWeather ? Tires_Hard_2 : Tires_Hard_1; break;
        case 1: fCompound = bBadWeather ? Tires_Soft_2 : Tires_Soft_1; break;
        case 2: fCompound = bBadWeather ? Tires_Rain_2 : Tires_Rain_1; break;
        default: break;
        }
        m_afTyreFactor[iAxle] =
            (1.0f - kRecord.GetTyrePressure(bRear)) * Tires_Pressure_Friction + 1.0f;
        *apfFriction[iAxle] *= fCompound * m_afTyreFactor[iAxle];
    }
    crown_teeth = static_cast<float>(kRecord.GetCrownTeeth());
    kRecord.SetCrownFollowingValue(81.0f);
    body_mass_center_override_z =
        (50.0f - kRecord.GetFrameSetupA()) * Frame_Percent_MaxTranslate * 2.0f * 0.01f;
    const float s = static_cast<float>(kRecord.GetFrontPipe()) * Pipes_Front_Gain +
                    static_cast<float>(kRecord.GetRearPipe()) * Pipes_Rear_Gain +
                    kRecord.GetFrameSetupB() - 50.0f;
    body_elasticity *= 1.0f - s * Frame_Rigidity_Elasticity * 0.02f;
    body_rot_inertia_factor_y *= 1.0f - s * Frame_Rigidity_Inertia * 0.02f;
    body_rot_speed_damp_factor_y *= 1.0f - s * Frame_Rigidity_Damp * 0.02f;
    axis_width_front = kRecord.GetFrameReferenceWidth(false);
    axis_width_rear = kRecord.GetFrameReferenceWidth(true);
    const float b = brake_deceleration_front + brake_deceleration_rear;
    brake_deceleration_front = b * kRecord.GetBrakePercentage(false) * 0.01f;
    brake_deceleration_rear = b * kRecord.GetBrakePercentage(true) * 0.01f;
}

void KartPhysicsProperties::ApplyCrown(IKartRecordParts* pkRecord)
{
    const int iCount = std::min({Crown_Speed_Factor.GetCount(), Crown_Accel_Factor.GetCount(),
                                 Crown_Slope_Factor.GetCount(), Crown_MaxRpmTorque.GetCount()});
    if (iCount <= 0) {
        LogLoadError("kart properties: no crown lists");
        return;
    }
    const float fIndex = std::isfinite(crown_teeth) ? crown_teeth - FIRST_CROWN_TEETH : 0.0f;
    int i = static_cast<int>(std::clamp(fIndex, -1.0f, static_cast<float>(iCount)));
    if (i < 0 || i >= iCount) {
        LogLoadError(Format("kart properties: crown teeth %g outside %d-%d, clamped",
                            crown_teeth, FIRST_CROWN_TEETH, FIRST_CROWN_TEETH + iCount - 1));
        i = std::clamp(i, 0, iCount - 1);
    }
    max_engine_rpm_torque = Crown_MaxRpmTorque.GetAt(i);
    m_fCrownSpeedFactor = Crown_Speed_Factor.GetAt(i);
    m_fCrownAccelFactor = Crown_Accel_Factor.GetAt(i);
    m_fCrownSlopeFactor = Crown_Slope_Factor.GetAt(i);
    if (pkRecord)
        pkRecord->SetCrownFactors(m_fCrownSpeedFactor, m_fCrownAccelFactor);
}
