// Registration of the GUI's script classes and release of its resources.
#include "game/gui/GuiRegistration.h"

#include "game/gui/ActionAnimableImage.h"
#include "game/gui/ActionRotate3DObject.h"
#include "game/gui/ActionStateSwitch.h"
#include "game/gui/ActionWarp.h"
#include "game/gui/BMPFont.h"
#include "game/gui/BitmapFontCache.h"
#include "game/gui/Button.h"
#include "game/gui/CGuiSharedProperties.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/KartList.h"
#include "game/gui/LapDisplays.h"
#include "game/gui/List.h"
#include "game/gui/MenuActions.h"
#include "game/gui/MenuButton.h"
#include "game/gui/ProgressBar.h"
#include "game/gui/RaceFlags.h"
#include "game/gui/RaceTrack.h"
#include "game/gui/SpeedoMeter.h"
#include "game/gui/TextBox.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/ActionList.h"
#include "game/shell/GlobalScriptManager.h"

namespace {

template <class T>
Anything* Create()
{
    return new T;
}

struct GuiClass {
    const char* m_pcName;
    ScriptCreator m_pfnCreate;
};

// In the order of the menu scripts' class list.
constexpr GuiClass GUI_CLASSES[] = {
    {"ActionList", &Create<ActionList>},
    {"ActionActivator", &Create<ActionActivator>},
    {"ActionRotate3DObject", &Create<ActionRotate3DObject>},
    {"ActionStateSwitch", &Create<ActionStateSwitch>},
    {"ActionAnimableImage", &Create<ActionAnimableImage>},
    {"ActionWarp", &Create<ActionWarp>},
    {"ActionStateManagerInterface", &Create<ActionStateManagerInterface>},
    {"ActionKartSelect", &Create<ActionKartSelect>},
    {"ActionSkinSelect", &Create<ActionSkinSelect>},
    {"ActionTrackSelect", &Create<ActionTrackSelect>},
    {"ActionSound", &Create<ActionSound>},
    {"ActionChangeScript", &Create<ActionChangeScript>},
    {"ActionUIManager", &Create<ActionUIManager>},
    {"ActionIdleManager", &Create<ActionIdleManager>},
    {"ActionCredits", &Create<ActionCredits>},
    {"Container", &Create<Container>},
    {"Button", &Create<Button>},
    {"TextBox", &Create<TextBox>},
    {"BMPFont", &Create<BMPFont>},
    {"BMPBlitFont", &Create<BMPBlitFont>},
    {"List", &Create<List>},
    {"ProgressBar", &Create<ProgressBar>},
    {"MenuButton", &Create<MenuButton>},
    {"FastFont", &Create<FastFont>},
    // The race HUD's controls, in the in-game interface's order.
    {"Flag", &Create<Flag>},
    {"SpeedoMeter", &Create<SpeedoMeter>},
    {"LapTime", &Create<LapTime>},
    {"KartList", &Create<KartList>},
    {"BestTime", &Create<BestTime>},
    {"RaceTrack", &Create<RaceTrack>},
    {"CountDown", &Create<CountDown>},
};


}  // namespace

void RegisterGuiScriptClasses()
{
    GlobalScriptManager* pkManager = GetGlobalScriptManager();
    for (const GuiClass& kClass : GUI_CLASSES)
        if (!pkManager->FindProperty(kClass.m_pcName))
            pkManager->AddProperty(kClass.m_pcName, ScriptBinding::BindCreator(kClass.m_pfnCreate));
}

void UnregisterGuiScriptClasses()
{
    GlobalScriptManager* pkManager = GetGlobalScriptManager();
    for (const GuiClass& kClass : GUI_CLASSES)
        pkManager->RemoveProperty(kClass.m_pcName);
}

void ReleaseGuiResources()
{
    GetScreenManager()->Release();
    BitmapFontCache::Get().Release();
    Container::ReleaseSharedBackgrounds();
    CGuiSharedProperties::Release();
    CTextureCache::Get().Clear();
    CTextureCache::Get().SetRenderer(nullptr);
}
