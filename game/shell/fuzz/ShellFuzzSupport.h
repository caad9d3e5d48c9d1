// Shared by the fuzz targets of the shell's text readers: a scratch folder for the input
// file, a record class with one property of every script value type, and the keywords
// and sample lines their seeds and dictionaries are made of.
#pragma once

#include "game/shell/Action.h"
#include "game/shell/ActionList.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/PersistControl.h"
#include "game/shell/ScriptContainer.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace shellfuzz {

// A folder of this process for the files the targets write.
inline const std::filesystem::path& Folder()
{
    return win32_testing::ProcessScratchFolder("shellfuzz");
}

inline std::string WriteInput(const char* pcName, const std::uint8_t* pData, std::size_t uiSize)
{
    const std::string kPath = (Folder() / pcName).string();
    if (std::FILE* pkFile = std::fopen(kPath.c_str(), "wb")) {
        if (uiSize)
            std::fwrite(pData, 1, uiSize, pkFile);
        std::fclose(pkFile);
    }
    return kPath;
}

// Debug text and message boxes go nowhere: bad input is the normal case here.
inline void Silence()
{
    KartSetDebugOutputSink([](const char*) {});
    KartSetMessageBoxPresenter([](const char*, const char*, UINT uType) { return KartFirstButtonOf(uType); });
}

// One property of every value type, an object slot and an object list.
class Record : public ScriptContainer {
public:
    Record()
    {
        AddProperty("name", ScriptBinding::BindString(&m_kName));
        AddProperty("f", ScriptBinding::BindFloat(&m_f));
        AddProperty("i", ScriptBinding::BindInt(&m_i));
        AddProperty("b", ScriptBinding::BindBool(&m_b));
        AddProperty("v2", ScriptBinding::BindVec2(m_af2));
        AddProperty("v3", ScriptBinding::BindVec3(m_af3));
        AddProperty("v4", ScriptBinding::BindVec4(m_af4));
        AddProperty("fl", ScriptBinding::BindFloatList(&m_kFloats));
        AddProperty("il", ScriptBinding::BindIntList(&m_kInts));
        AddProperty("bl", ScriptBinding::BindBoolList(&m_kBools));
        AddProperty("sl", ScriptBinding::BindStringList(&m_kStrings));
        AddProperty("v2l", ScriptBinding::BindVec2List(&m_kVec2s));
        AddProperty("v3l", ScriptBinding::BindVec3List(&m_kVec3s));
        AddProperty("v4l", ScriptBinding::BindVec4List(&m_kVec4s));
        AddPropertyOfKind("one", ScriptBinding::BindObject(&m_pkOne), "Anything");
    }
    ~Record() override { delete m_pkOne; }
    const char* GetName() const override { return m_kName.c_str(); }
    const char* GetClassName() const override { return "Record"; }
    bool IsKindOf(std::string_view kName) const override
    {
        return kName == "Record" || ScriptContainer::IsKindOf(kName);
    }

    std::string m_kName;
    float m_f = 0;
    int m_i = 0;
    bool m_b = false;
    float m_af2[2]{}, m_af3[3]{}, m_af4[4]{};
    ScriptArray<float> m_kFloats;
    ScriptArray<int> m_kInts;
    ScriptArray<bool> m_kBools;
    ScriptArray<std::string> m_kStrings;
    ScriptArray<ScriptVec2> m_kVec2s;
    ScriptArray<ScriptVec3> m_kVec3s;
    ScriptArray<ScriptVec4> m_kVec4s;
    Anything* m_pkOne = nullptr;
};

// The variables a script may name, one of each value type, reset before every input.
struct Variables {
    float f = 1.5f;
    int i = 7;
    bool b = true;
    std::string s = "text";

    void Register()
    {
        GlobalScriptManager* pkManager = GetGlobalScriptManager();
        pkManager->AddProperty("Var.F", ScriptBinding::BindFloat(&f));
        pkManager->AddProperty("Var.I", ScriptBinding::BindInt(&i));
        pkManager->AddProperty("Var.B", ScriptBinding::BindBool(&b));
        pkManager->AddProperty("Var.S", ScriptBinding::BindString(&s));
    }
    void Reset() { *this = Variables{}; }
};

inline void RegisterClasses()
{
    GlobalScriptManager* pkManager = GetGlobalScriptManager();
    pkManager->AddProperty("Record", ScriptBinding::BindCreator([]() -> Anything* { return new Record; }));
    pkManager->AddProperty("Container",
                           ScriptBinding::BindCreator([]() -> Anything* { return new ScriptContainer; }));
    pkManager->AddProperty("ActionList", ScriptBinding::BindCreator([]() -> Anything* { return new ActionList; }));
    pkManager->AddProperty("Action", ScriptBinding::BindCreator([]() -> Anything* { return new Action; }));
    pkManager->AddProperty("PersistControl",
                           ScriptBinding::BindCreator([]() -> Anything* { return new PersistControl; }));
}

} // namespace shellfuzz
