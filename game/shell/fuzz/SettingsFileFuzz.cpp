// libFuzzer target of the settings file: the input is loaded strictly into the eighteen
// settings variables. What was loaded is saved again and the saved file loaded back: it
// must load, and give every number and switch the same value (texts too, unless they hold
// what the format cannot write back: a zero byte or a variable reference).
#include "game/shell/SettingsFile.h"
#include "game/shell/fuzz/ShellFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Settings {
    bool bFullScreen = true, bTrilerp = true, b32Bits = false, bLensFlare = true;
    bool bKartReflection = false, bKartShading = false, bParticles = true, bMultitexture = true;
    int iWidth = 800, iHeight = 600, iKartResolution = 0, iDevice = -1, iNetPort = 33300;
    int iMusicVolume = 70, iEffectVolume = 100, iProvider = -1, iMeasurement = 0;
    std::string kLastProfile;

    void Register()
    {
        GlobalScriptManager* pkManager = GetGlobalScriptManager();
        pkManager->AddProperty("Render.FullScreen", ScriptBinding::BindBool(&bFullScreen));
        pkManager->AddProperty("Render.Width", ScriptBinding::BindInt(&iWidth));
        pkManager->AddProperty("Render.Height", ScriptBinding::BindInt(&iHeight));
        pkManager->AddProperty("Render.Trilerp", ScriptBinding::BindBool(&bTrilerp));
        pkManager->AddProperty("Render.32Bits", ScriptBinding::BindBool(&b32Bits));
        pkManager->AddProperty("Render.KartResolution", ScriptBinding::BindInt(&iKartResolution));
        pkManager->AddProperty("Render.Device", ScriptBinding::BindInt(&iDevice));
        pkManager->AddProperty("Render.LensFlareEffect", ScriptBinding::BindBool(&bLensFlare));
        pkManager->AddProperty("Render.KartReflection", ScriptBinding::BindBool(&bKartReflection));
        pkManager->AddProperty("Render.KartShading", ScriptBinding::BindBool(&bKartShading));
        pkManager->AddProperty("Render.ParticleEffect", ScriptBinding::BindBool(&bParticles));
        pkManager->AddProperty("Render.Multitexture", ScriptBinding::BindBool(&bMultitexture));
        pkManager->AddProperty("Game.NetPort", ScriptBinding::BindInt(&iNetPort));
        pkManager->AddProperty("Profile.LastProfile", ScriptBinding::BindString(&kLastProfile));
        pkManager->AddProperty("Sound.MusicVolume", ScriptBinding::BindInt(&iMusicVolume));
        pkManager->AddProperty("Sound.EffectVolume", ScriptBinding::BindInt(&iEffectVolume));
        pkManager->AddProperty("Sound.Provider", ScriptBinding::BindInt(&iProvider));
        pkManager->AddProperty("MeasurementSystem", ScriptBinding::BindInt(&iMeasurement));
    }
    // Everything but the text, which is compared on its own.
    bool SameNumbers(const Settings& o) const
    {
        return bFullScreen == o.bFullScreen && bTrilerp == o.bTrilerp && b32Bits == o.b32Bits &&
               bLensFlare == o.bLensFlare && bKartReflection == o.bKartReflection &&
               bKartShading == o.bKartShading && bParticles == o.bParticles &&
               bMultitexture == o.bMultitexture && iWidth == o.iWidth && iHeight == o.iHeight &&
               iKartResolution == o.iKartResolution && iDevice == o.iDevice && iNetPort == o.iNetPort &&
               iMusicVolume == o.iMusicVolume && iEffectVolume == o.iEffectVolume &&
               iProvider == o.iProvider && iMeasurement == o.iMeasurement;
    }
};

Settings g_kSettings;

void SetUpOnce()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    shellfuzz::Silence();
    g_kSettings.Register();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    SetUpOnce();
    // Assigned in place: the manager holds pointers to these members.
    const Settings kDefaults;
    g_kSettings = kDefaults;
    const std::string kPath = shellfuzz::WriteInput("settings.cfg", pData, uiSize);
    LoadSettingsFile(kPath.c_str());

    const std::string kSaved = (shellfuzz::Folder() / "saved.cfg").string();
    if (SaveSettingsFile(kSaved.c_str()) != SCRIPT_FILE_OK)
        __builtin_trap();
    const Settings kLoaded = g_kSettings;
    const std::string& kText = kLoaded.kLastProfile;
    const bool bWritable = kText.find('\0') == std::string::npos && kText.find("%[") == std::string::npos;
    g_kSettings = kDefaults;
    const int iReloaded = LoadSettingsFile(kSaved.c_str());
    if (bWritable && (iReloaded != SCRIPT_FILE_OK || !g_kSettings.SameNumbers(kLoaded) ||
                      g_kSettings.kLastProfile != kText))
        __builtin_trap();
    return 0;
}
