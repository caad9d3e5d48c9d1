// nifinspect: loads a scene file and prints its objects as an indented tree from the
// top-level objects: class, name, link ids and each object's debug lines.
//
//   nifinspect [--brief] <file>
//   nifinspect --render OUT.bmp [--size WxH] FILE.nif    (see NifInspectModes.cpp)
//   nifinspect --image OUT.pam FILE
//
// Exit status: 0 when the file loads; otherwise the stream's error code (1 when it has
// none), with the code and the error text on standard error; 64 for a bad command line.
//
// The tree shows each object under the object that links to it first, in the order the
// engine's writer collects them (a shared object appears once); the records of an
// extra-data or controller list are shown side by side under their owner. "#n" is the id the
// engine's writer would give the object, "file id" the id the file gave it. Objects the
// file holds that no top-level object reaches are listed at the end.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiHoldingLinksWalk.h"
#include "engine/core/NiObjectNET.h"
#include "engine/core/NiStream.h"
#include "tools/NifInspectModes.h"

namespace {

constexpr int EXIT_USAGE = 64;
// Longest class name looked for in the file.
constexpr uint32_t MAX_CLASS_NAME = 128;
// Distinct classes whose create functions can be watched during one load.
constexpr std::size_t MAX_WATCHED_CLASSES = 256;
// Deeper objects are indented as at this depth.
constexpr std::size_t MAX_SHOWN_DEPTH = 40;

// ------------------------------------------------------------------ watching the load
// Every object the load creates is recorded through a stand-in create function filed
// under its class name for the duration of the load. Stand-ins are template instances,
// one per slot, each calling the original function of its slot.

struct ReadObject {
    NiRef<NiObject> spObject;  // kept so that objects nothing links to can be listed
    uint32_t uiFileId;
};

struct LoadWatch {
    const std::vector<uint8_t>* pkBytes = nullptr;
    std::vector<ReadObject> kObjects;
    std::array<NiCreateFunction, MAX_WATCHED_CLASSES> apfnOriginal{};
};
LoadWatch g_kWatch;

// The object's own link id: the first four bytes of its body, about to be read.
uint32_t PeekLinkId(const NiStream& kStream) {
    const std::vector<uint8_t>& kBytes = *g_kWatch.pkBytes;
    std::size_t uiRemaining = kStream.GetRemainingBytes();
    if (uiRemaining < 4 || uiRemaining > kBytes.size()) return 0;
    std::size_t uiPos = kBytes.size() - uiRemaining;
    return static_cast<uint32_t>(kBytes[uiPos]) | static_cast<uint32_t>(kBytes[uiPos + 1]) << 8 |
           static_cast<uint32_t>(kBytes[uiPos + 2]) << 16 |
           static_cast<uint32_t>(kBytes[uiPos + 3]) << 24;
}

template <std::size_t SLOT>
void WatchedCreate(NiStream& kStream, NiObject*& rpkObject) {
    uint32_t uiFileId = PeekLinkId(kStream);
    g_kWatch.apfnOriginal[SLOT](kStream, rpkObject);
    if (rpkObject) g_kWatch.kObjects.push_back({rpkObject, uiFileId});
}

template <std::size_t... SLOTS>
constexpr std::array<NiCreateFunction, sizeof...(SLOTS)> MakeStandIns(
    std::index_sequence<SLOTS...>) {
    return {&WatchedCreate<SLOTS>...};
}
constexpr auto g_apfnStandIns = MakeStandIns(std::make_index_sequence<MAX_WATCHED_CLASSES>());

// Registered class names that occur in the bytes as length-prefixed strings.
std::vector<std::string> FindClassNames(const std::vector<uint8_t>& kBytes) {
    std::set<std::string> kNames;
    for (std::size_t i = 0; i + 4 < kBytes.size(); ++i) {
        uint32_t uiLength = static_cast<uint32_t>(kBytes[i]) |
                            static_cast<uint32_t>(kBytes[i + 1]) << 8 |
                            static_cast<uint32_t>(kBytes[i + 2]) << 16 |
                            static_cast<uint32_t>(kBytes[i + 3]) << 24;
        if (uiLength == 0 || uiLength > MAX_CLASS_NAME || uiLength > kBytes.size() - i - 4) {
            continue;
        }
        const char* pcText = reinterpret_cast<const char*>(kBytes.data() + i + 4);
        bool bPrintable = true;
        for (uint32_t c = 0; c < uiLength && bPrintable; ++c) {
            bPrintable = std::isgraph(static_cast<unsigned char>(pcText[c])) != 0;
        }
        if (!bPrintable) continue;
        std::string kName(pcText, uiLength);
        if (NiClassLoaderMap::Find(kName.c_str())) kNames.insert(kName);
    }
    return std::vector<std::string>(kNames.begin(), kNames.end());
}

// Files the stand-ins for the classes named in the bytes; puts the originals back when it
// goes out of scope.
class WatchScope {
public:
    explicit WatchScope(const std::vector<uint8_t>& kBytes) {
        g_kWatch.pkBytes = &kBytes;
        for (const std::string& kName : FindClassNames(kBytes)) {
            if (m_kNames.size() == MAX_WATCHED_CLASSES) break;
            std::size_t uiSlot = m_kNames.size();
            g_kWatch.apfnOriginal[uiSlot] = NiClassLoaderMap::Find(kName.c_str());
            NiClassLoaderMap::Insert(kName.c_str(), g_apfnStandIns[uiSlot]);
            m_kNames.push_back(kName);
        }
    }
    ~WatchScope() {
        for (std::size_t i = 0; i < m_kNames.size(); ++i) {
            NiClassLoaderMap::Insert(m_kNames[i].c_str(), g_kWatch.apfnOriginal[i]);
        }
        g_kWatch.pkBytes = nullptr;
    }
    WatchScope(const WatchScope&) = delete;
    WatchScope& operator=(const WatchScope&) = delete;

private:
    std::vector<std::string> m_kNames;
};

// ------------------------------------------------------------------ printing

void PrintObject(const ReadObject& kRead, uint32_t uiId, bool bTopLevel, std::size_t uiDepth,
                 bool bBrief) {
    std::string kIndent(std::min(uiDepth, MAX_SHOWN_DEPTH) * 2, ' ');
    NiObject* pkObject = kRead.spObject;
    std::printf("%s", kIndent.c_str());
    if (uiId) std::printf("#%u ", uiId);
    std::printf("%s", pkObject->GetClassName());
    if (const NiObjectNET* pkNamed = NiCastTo<NiObjectNET>(pkObject)) {
        if (pkNamed->GetNameText()) std::printf(" \"%s\"", pkNamed->GetNameText());
    }
    std::printf(" (file id %u)%s\n", kRead.uiFileId, bTopLevel ? " [top level]" : "");
    if (bBrief) return;

    NiDebugLines kLines(16, 16);
    pkObject->AppendDebugStrings(kLines);
    for (uint32_t i = 0; i < kLines.GetSize(); ++i) {
        if (const char* pcLine = kLines.GetAt(i)) std::printf("%s    | %s\n", kIndent.c_str(), pcLine);
    }
    NiFreeDebugLines(kLines);
}

// The next record of an extra-data or controller chain. Chains are lists: their records
// are shown side by side under the owner, not each under the one before.
NiObject* ChainNext(NiObject* pkObject) {
    if (NiExtraData* pkRecord = NiCastTo<NiExtraData>(pkObject)) return pkRecord->GetNext();
    if (NiTimeController* pkController = NiCastTo<NiTimeController>(pkObject)) {
        return pkController->GetNext();
    }
    return nullptr;
}

// The objects the object's own collection reaches, its chain left out (so that a long
// chain costs one pass, not one pass per record).
std::unique_ptr<NiStream> Reach(NiObject* pkObject) {
    auto spReach = std::make_unique<NiStream>();
    const NiHoldingLinksWalk kHoldingOnly;
    if (NiExtraData* pkRecord = NiCastTo<NiExtraData>(pkObject)) {
        NiRef<NiExtraData> spNext = pkRecord->GetNext();
        pkRecord->SetNext(nullptr);
        pkObject->CollectForWrite(*spReach);
        pkRecord->SetNext(spNext);
    } else if (NiTimeController* pkController = NiCastTo<NiTimeController>(pkObject)) {
        NiRef<NiTimeController> spNext = pkController->GetNext();
        pkController->SetNext(nullptr);
        pkObject->CollectForWrite(*spReach);
        pkController->SetNext(spNext);
    } else {
        pkObject->CollectForWrite(*spReach);
    }
    return spReach;
}

// Objects reached from the top-level objects in the writer's collection order (a
// depth-first walk of the links that hold), each under the nearest earlier object whose
// own collection reaches it.
void PrintTree(NiStream& kLoaded, bool bBrief) {
    std::vector<NiObject*> kTopLevel;
    for (uint32_t i = 0; i < kLoaded.GetTopLevelCount(); ++i) {
        if (NiObject* pkTop = kLoaded.TopLevelObject(i)) kTopLevel.push_back(pkTop);
    }

    NiStream kOrder;
    {
        const NiHoldingLinksWalk kHoldingOnly;
        for (NiObject* pkTop : kTopLevel) pkTop->CollectForWrite(kOrder);
    }
    std::vector<const ReadObject*> kInOrder;
    std::vector<const ReadObject*> kUnreached;
    for (const ReadObject& kRead : g_kWatch.kObjects) {
        (kOrder.GetLinkIdFor(kRead.spObject) ? kInOrder : kUnreached).push_back(&kRead);
    }
    std::sort(kInOrder.begin(), kInOrder.end(), [&](const ReadObject* a, const ReadObject* b) {
        return kOrder.GetLinkIdFor(a->spObject) < kOrder.GetLinkIdFor(b->spObject);
    });

    // Open ancestors, each with what its own collection reaches.
    struct Open {
        NiObject* pkObject;
        std::unique_ptr<NiStream> spReach;
    };
    std::vector<Open> kOpen;
    for (const ReadObject* pkRead : kInOrder) {
        NiObject* pkObject = pkRead->spObject;
        bool bTop = std::find(kTopLevel.begin(), kTopLevel.end(), pkObject) != kTopLevel.end();
        if (!kOpen.empty() && ChainNext(kOpen.back().pkObject) == pkObject) kOpen.pop_back();
        while (!kOpen.empty() && !kOpen.back().spReach->GetLinkIdFor(pkObject)) kOpen.pop_back();
        PrintObject(*pkRead, kOrder.GetLinkIdFor(pkObject), bTop, kOpen.size(), bBrief);
        kOpen.push_back({pkObject, Reach(pkObject)});
    }

    if (!kUnreached.empty()) {
        std::printf("not reached from a top-level object:\n");
        for (const ReadObject* pkRead : kUnreached) PrintObject(*pkRead, 0, false, 1, bBrief);
    }
}

// The whole file; false when it cannot be opened or read (a folder, for one).
bool ReadBytes(const char* pcPath, std::vector<uint8_t>& rkBytes) {
    std::FILE* pkFile = std::fopen(pcPath, "rb");
    if (!pkFile) return false;
    // Room for the whole file at once when it is a plain file of known size.
    struct stat kInfo;
    if (fstat(fileno(pkFile), &kInfo) == 0 && S_ISREG(kInfo.st_mode) && kInfo.st_size > 0) {
        rkBytes.reserve(static_cast<std::size_t>(kInfo.st_size));
    }
    uint8_t aucChunk[65536];
    std::size_t uiRead;
    while ((uiRead = std::fread(aucChunk, 1, sizeof(aucChunk), pkFile)) > 0) {
        rkBytes.insert(rkBytes.end(), aucChunk, aucChunk + uiRead);
    }
    bool bGood = !std::ferror(pkFile);
    std::fclose(pkFile);
    return bGood;
}

int Fail(const char* pcPath) {
    int iCode = NiStreamErrorCode > 0 && NiStreamErrorCode < EXIT_USAGE ? NiStreamErrorCode : 1;
    std::fprintf(stderr, "nifinspect: %s: error %d: %s\n", pcPath, NiStreamErrorCode,
                 NiStreamErrorText);
    return iCode;
}

}  // namespace

int main(int argc, char** argv) {
    // Every mode reads scene files (images too may be stored as one).
    NiRegisterAllEngineClasses();
    if (int iStatus = RunNifInspectMode(argc, argv); iStatus >= 0) return iStatus;
    bool bBrief = false;
    const char* pcPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--brief") == 0) {
            bBrief = true;
        } else if (!pcPath && argv[i][0] != '-') {
            pcPath = argv[i];
        } else {
            pcPath = nullptr;
            break;
        }
    }
    if (!pcPath) {
        std::fprintf(stderr, "usage: nifinspect [--brief] <scene file>\n");
        return EXIT_USAGE;
    }

    NiStream kStream;
    std::vector<uint8_t> kBytes;
    if (!ReadBytes(pcPath, kBytes)) {
        // The stream reports a file it cannot open in its own words.
        if (!kStream.LoadFile(pcPath)) return Fail(pcPath);
        std::fprintf(stderr, "nifinspect: %s: cannot read the file\n", pcPath);
        return 1;
    }

    kStream.SetFileName(pcPath);
    bool bLoaded;
    {
        WatchScope kWatch(kBytes);
        bLoaded = kStream.LoadFromMemory(kBytes.data(), kBytes.size());
    }
    // The objects are read: the file's bytes are not needed any more.
    std::vector<uint8_t>().swap(kBytes);
    int iResult = 0;
    if (bLoaded) {
        std::printf("%s: version %s, %zu objects, %u top level\n", pcPath,
                    kStream.GetVersionText(), g_kWatch.kObjects.size(),
                    kStream.GetTopLevelCount());
        PrintTree(kStream, bBrief);
    } else {
        iResult = Fail(pcPath);
    }
    g_kWatch.kObjects.clear();
    return iResult;
}
