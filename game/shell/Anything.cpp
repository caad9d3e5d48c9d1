// Script objects: properties, block loading and saving.
#include "game/shell/Anything.h"

#include "game/shell/GlobalScriptManager.h"
#include "game/shell/ScriptTokenizer.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

thread_local TextFileReader* t_pkActiveReader = nullptr;
// Object blocks being read on this thread, one inside the other.
thread_local int t_iNestingDepth = 0;

class NestingScope {
public:
    NestingScope() { ++t_iNestingDepth; }
    ~NestingScope() { --t_iNestingDepth; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
};

// Makes a reader the active one for the time of a block and restores the previous one.
class ActiveReaderScope {
public:
    explicit ActiveReaderScope(TextFileReader& kReader) : m_pkPrevious(t_pkActiveReader)
    {
        t_pkActiveReader = &kReader;
    }
    ~ActiveReaderScope() { t_pkActiveReader = m_pkPrevious; }
    ActiveReaderScope(const ActiveReaderScope&) = delete;
    ActiveReaderScope& operator=(const ActiveReaderScope&) = delete;

private:
    TextFileReader* m_pkPrevious;
};

ScriptText::LookupResult LookUpVariable(std::string_view kName, std::string& kText)
{
    const ScriptProperty* pkVariable = GetGlobalScriptManager()->FindProperty(kName);
    if (!pkVariable)
        return ScriptText::LookupResult::MISSING;
    return pkVariable->GetVariableText(kText) ? ScriptText::LookupResult::FOUND
                                              : ScriptText::LookupResult::WRONG_TYPE;
}

} // namespace

Anything::~Anything() = default;

void Anything::AddPropertyOfKind(std::string_view kKeyword, const ScriptBinding& kBinding,
                                 std::string_view kKind)
{
    m_kProperties.push_back(std::make_unique<ScriptProperty>(kKeyword, kBinding, kKind));
}

void Anything::AddProperty(std::string_view kKeyword, const ScriptBinding& kBinding)
{
    AddPropertyOfKind(kKeyword, kBinding, std::string_view());
}

bool Anything::LoadBlock(TextFileReader& kReader)
{
    return LoadBlockWith(kReader, false);
}

bool Anything::LoadBlockLenient(TextFileReader& kReader)
{
    LoadBlockWith(kReader, true);
    return true;
}

bool Anything::LoadBlockWith(TextFileReader& kReader, bool bLenient)
{
    ActiveReaderScope kScope(kReader);
    std::string kLine;
    while (!kReader.AtEnd()) {
        kReader.ReadLine(kLine);
        if (kReader.WasLineCut()) {
            // A line too long to keep is bad data, not a shorter value.
            if (!bLenient)
                return false;
            continue;
        }
        ScriptText::Line kParts = ScriptText::SplitLine(kLine);
        if (kParts.m_eKind == ScriptText::LineKind::END_BLOCK)
            return true;
        if (kParts.m_eKind == ScriptText::LineKind::SKIP)
            continue;
        if (kParts.m_kValue.empty() && !bLenient)
            return false;
        std::string kValue(kParts.m_kValue);
        if (!ScriptText::Substitute(kValue, bLenient, LookUpVariable)) {
            if (!bLenient)
                return false;
            continue;
        }
        if (!SetProperty(kParts.m_kKeyword, kValue) && !bLenient)
            return false;
    }
    return true;
}

void Anything::SaveBlock(TextFileWriter& kWriter)
{
    for (const auto& pkProperty : m_kProperties)
        pkProperty->WriteLine(kWriter);
}

bool Anything::SetProperty(std::string_view kKeyword, std::string_view kValue)
{
    ScriptProperty* pkProperty = FindProperty(kKeyword);
    if (!pkProperty)
        return false;
    return pkProperty->CreateScriptObject(this, kValue);
}

const char* Anything::GetName() const
{
    return "";
}

const char* Anything::GetClassName() const
{
    return "Anything";
}

Anything* Anything::FindByName(std::string_view kName)
{
    return kName == GetName() ? this : nullptr;
}

bool Anything::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "Anything";
}

void Anything::VisitProperties()
{
    std::vector<ScriptCreator> kCreators;
    for (const auto& pkProperty : m_kProperties)
        if (pkProperty->GetType() == SCRIPT_CREATOR && pkProperty->GetCreator())
            kCreators.push_back(pkProperty->GetCreator());
    for (ScriptCreator pfnCreate : kCreators) {
        std::unique_ptr<Anything> pkInstance(pfnCreate());
        if (pkInstance)
            pkInstance->VisitProperties();
    }
}

void Anything::SetParent(Anything* pkParent)
{
    m_pkParent = pkParent;
}

Anything* Anything::GetParent() const
{
    return m_pkParent;
}

ScriptProperty* Anything::FindProperty(std::string_view kKeyword) const
{
    for (const auto& pkProperty : m_kProperties)
        if (pkProperty->GetKeyword() == kKeyword)
            return pkProperty.get();
    return nullptr;
}

void Anything::OnLoaded() {}

void Anything::OnSceneLoaded() {}

void Anything::RemoveProperty(std::string_view kKeyword)
{
    for (auto it = m_kProperties.begin(); it != m_kProperties.end(); ++it) {
        if ((*it)->GetKeyword() == kKeyword) {
            m_kProperties.erase(it);
            return;
        }
    }
}

void Anything::ClearProperties()
{
    m_kProperties.clear();
}

void Anything::CopyPropertiesFrom(const Anything& kOther)
{
    if (&kOther == this)
        return;
    for (const auto& pkProperty : m_kProperties) {
        const ScriptProperty* pkSource = kOther.FindProperty(pkProperty->GetKeyword());
        if (pkSource)
            pkProperty->CopyValueFrom(*pkSource);
    }
}

int Anything::LoadFile(const char* pcPath, bool bLenient)
{
    if (m_kReader.Open(pcPath) != 0)
        return SCRIPT_FILE_CANNOT_OPEN;
    bool bLoaded = bLenient ? LoadBlockLenient(m_kReader) : LoadBlock(m_kReader);
    if (m_kReader.WasAbandoned())
        bLoaded = false;
    m_kReader.Close();
    return bLoaded ? SCRIPT_FILE_OK : SCRIPT_FILE_PARSE_ERROR;
}

int Anything::SaveFile(const char* pcPath)
{
    // The text goes to a file beside the target, which it replaces only once it is
    // complete: a write that fails (full disk, size limit) leaves the old file as it was.
    const std::string kTarget = KartResolvePathForCreate(pcPath);
    const std::string kTemporary = kTarget + ".tmp";
    TextFileWriter kWriter;
    if (kWriter.Open(kTemporary.c_str(), false) != 0)
        return SCRIPT_FILE_CANNOT_OPEN;
    SaveBlock(kWriter);
    if (!kWriter.Close() || std::rename(kTemporary.c_str(), kTarget.c_str()) != 0) {
        std::remove(kTemporary.c_str());
        return SCRIPT_FILE_CANNOT_OPEN;
    }
    return SCRIPT_FILE_OK;
}

std::unique_ptr<Anything> Anything::CreateAndLoad(std::string_view kClassName)
{
    GlobalScriptManager* pkManager = GetGlobalScriptManager();
    const ScriptProperty* pkCreator = pkManager->FindProperty(kClassName);
    if (!pkCreator || pkCreator->GetType() != SCRIPT_CREATOR || !pkCreator->GetCreator())
        return nullptr;
    std::unique_ptr<Anything> pkObject(pkCreator->GetCreator()());
    if (!pkObject)
        return nullptr;
    TextFileReader* pkReader = t_pkActiveReader ? t_pkActiveReader : &pkManager->GetReader();
    if (t_iNestingDepth >= MAX_NESTING_DEPTH) {
        char acMessage[512];
        std::snprintf(acMessage, sizeof acMessage,
                      "%s(%d): script objects nested deeper than %d levels; the file is not loaded\n",
                      pkReader->GetPath().empty() ? "<script>" : pkReader->GetPath().c_str(),
                      pkReader->GetLineNumber(), MAX_NESTING_DEPTH);
        OutputDebugStringA(acMessage);
        pkReader->Abandon();
        return nullptr;
    }
    NestingScope kNesting;
    if (!pkObject->LoadBlock(*pkReader))
        return nullptr;
    pkObject->RunLoadedHook();
    return pkObject;
}

TextFileReader* Anything::GetActiveReader()
{
    return t_pkActiveReader;
}
