// Anything: the root of every script object, an ordered list of named, typed properties
// that script text sets and that the object writes back.
#pragma once

#include "game/shell/ScriptBinding.h"
#include "game/shell/TextFileReader.h"
#include "game/shell/TextFileWriter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Result codes of loading and saving a script file.
enum ScriptFileResult : int {
    SCRIPT_FILE_OK = 0,
    SCRIPT_FILE_CANNOT_OPEN = -1,
    SCRIPT_FILE_PARSE_ERROR = -2
};

class Anything {
public:
    Anything() = default;
    virtual ~Anything();

    Anything(const Anything&) = delete;
    Anything& operator=(const Anything&) = delete;

    virtual void AddPropertyOfKind(std::string_view kKeyword, const ScriptBinding& kBinding,
                                   std::string_view kKind);
    virtual void AddProperty(std::string_view kKeyword, const ScriptBinding& kBinding);
    // Strict block load: answers false at the first line that cannot be applied (the lines
    // before it stay applied); true at "}" or at the end of the file.
    virtual bool LoadBlock(TextFileReader& kReader);
    virtual void SaveBlock(TextFileWriter& kWriter);
    virtual bool SetProperty(std::string_view kKeyword, std::string_view kValue);
    virtual const char* GetName() const;
    virtual const char* GetClassName() const;
    virtual Anything* FindByName(std::string_view kName);
    virtual bool IsKindOf(std::string_view kClassName) const;
    // Creates one instance through each class creator of this object, lets it visit its
    // own properties and deletes it again.
    virtual void VisitProperties();
    virtual void SetParent(Anything* pkParent);
    virtual Anything* GetParent() const;
    // The first property of exactly that keyword; null when none.
    virtual ScriptProperty* FindProperty(std::string_view kKeyword) const;
    // Run right after the object's own block was read.
    virtual void OnLoaded();
    // Runs OnLoaded unless it already ran through this call: each object's hook runs once,
    // however many containers forward it (a container forwards to its children, whose
    // hooks ran when their own blocks were read).
    void RunLoadedHook()
    {
        if (m_bLoadedHookRun)
            return;
        m_bLoadedHookRun = true;
        OnLoaded();
    }
    // Run after a whole file was loaded.
    virtual void OnSceneLoaded();
    virtual void RemoveProperty(std::string_view kKeyword);
    // Lenient block load: lines that cannot be applied are skipped; always true.
    virtual bool LoadBlockLenient(TextFileReader& kReader);
    virtual void ClearProperties();
    // Copies each property of the same keyword and type code from the other object
    // (objects and object lists are not copied).
    virtual void CopyPropertiesFrom(const Anything& kOther);

    // Opens the path on this object's reader and loads the block, strictly or leniently:
    // SCRIPT_FILE_OK, SCRIPT_FILE_CANNOT_OPEN or SCRIPT_FILE_PARSE_ERROR (also for a
    // lenient load of a file nested too deeply).
    int LoadFile(const char* pcPath, bool bLenient);
    // Writes every property as one flat block: SCRIPT_FILE_OK or SCRIPT_FILE_CANNOT_OPEN.
    int SaveFile(const char* pcPath);

    int GetPropertyCount() const { return static_cast<int>(m_kProperties.size()); }
    ScriptProperty* GetPropertyAt(int i) const { return m_kProperties[i].get(); }
    TextFileReader& GetReader() { return m_kReader; }

    // Deepest nesting of object blocks in a file (objects created by lines of objects...).
    static constexpr int MAX_NESTING_DEPTH = 256;

    // Creates an object of the named class through the script manager's class creators
    // and reads its block from the file being loaded (strictly); OnLoaded runs on it.
    // Null when the name is not a class creator or the block fails. An object that would
    // nest deeper than MAX_NESTING_DEPTH is not created: the debug output names the file
    // and line, and the rest of the file is abandoned (its lines belong to blocks that
    // cannot be told apart any more), so the whole load fails.
    static std::unique_ptr<Anything> CreateAndLoad(std::string_view kClassName);
    // The reader of the block being loaded on this thread (null outside a load).
    static TextFileReader* GetActiveReader();

private:
    bool LoadBlockWith(TextFileReader& kReader, bool bLenient);

    std::vector<std::unique_ptr<ScriptProperty>> m_kProperties;
    Anything* m_pkParent = nullptr;
    TextFileReader m_kReader;
    bool m_bLoadedHookRun = false;
};
