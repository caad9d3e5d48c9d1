// libFuzzer target of the script text reader: the input (after a first byte choosing a
// strict or lenient load) is a script file loaded into the script manager with a record
// class of every value type, containers, actions and variables of each type registered.
// What was loaded is used: names are looked up, every loaded object is saved to a file
// and that file read back, the scene hook runs, and everything is freed.
#include "game/shell/fuzz/ShellFuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

shellfuzz::Variables g_kVariables;

void SetUpOnce()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    shellfuzz::Silence();
    shellfuzz::RegisterClasses();
    g_kVariables.Register();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    SetUpOnce();
    if (uiSize == 0)
        return 0;
    g_kVariables.Reset();
    const bool bLenient = (pData[0] & 1) != 0;
    const std::string kPath = shellfuzz::WriteInput("script.txt", pData + 1, uiSize - 1);
    GlobalScriptManager* pkManager = GetGlobalScriptManager();
    pkManager->LoadFile(kPath.c_str(), bLenient);
    pkManager->FindByName("a");
    pkManager->OnSceneLoaded();
    const std::string kSaved = (shellfuzz::Folder() / "saved.txt").string();
    for (Anything* pkObject : pkManager->GetChildren()) {
        if (pkObject->SaveFile(kSaved.c_str()) != SCRIPT_FILE_OK)
            __builtin_trap();
        shellfuzz::Record kCopy;
        kCopy.LoadFile(kSaved.c_str(), true);
        kCopy.CopyPropertiesFrom(*pkObject);
    }
    pkManager->Clear();
    return 0;
}
