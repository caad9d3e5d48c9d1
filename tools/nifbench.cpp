// nifbench: builds scenes of growing size with the engine's classes, writes them and loads
// them back, and prints per size the write and load speed (MB/s), objects per second, the
// peak memory of the load, the memory the loaded scene keeps, and the load's time over
// the time of reading the file's bytes into new memory (load/read); then per kind how
// the load time grows with the object count.
//   nifbench [--quick] [--folder <dir>]
//   nifbench --write <file> <count> [nodes]   writes one scene of shapes (or of empty
//                                             nodes), for profiling a load
//   nifbench --load <file>              loads it and prints seconds and peak KiB
// Each load runs in a child process of its own (this program again, with --load), so its
// peak resident memory is the load's alone (after a small warm-up load that brings the
// loader's code into memory). Pin it to one core with taskset for figures
// that can be compared.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "platform/win32/Win32Debug.h"

namespace {

constexpr uint16_t SHAPE_VERTICES = 400;
constexpr uint16_t SHAPE_TRIANGLES = 700;
constexpr uint32_t GROUP_SIZE = 100;

double Now() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Resident and peak resident memory of this process, in KiB (from /proc/self/status).
void ReadMemory(long& rlResidentKb, long& rlPeakKb) {
    rlResidentKb = rlPeakKb = 0;
    std::FILE* pkFile = std::fopen("/proc/self/status", "r");
    if (!pkFile) return;
    char acLine[256];
    while (std::fgets(acLine, sizeof(acLine), pkFile)) {
        if (std::strncmp(acLine, "VmRSS:", 6) == 0) rlResidentKb = std::atol(acLine + 6);
        if (std::strncmp(acLine, "VmHWM:", 6) == 0) rlPeakKb = std::atol(acLine + 6);
    }
    std::fclose(pkFile);
}

// A triangle shape with positions, normals, colours, texture coordinates and a list.
NiTriShape* MakeShape(uint32_t uiSeed) {
    auto* pkVertex = NiAllocArray<NiVec3>(SHAPE_VERTICES);
    auto* pkNormal = NiAllocArray<NiVec3>(SHAPE_VERTICES);
    auto* pkColor = NiAllocArray<NiRgba>(SHAPE_VERTICES);
    auto* pkTexture = NiAllocArray<NiVec2>(SHAPE_VERTICES);
    for (uint16_t i = 0; i < SHAPE_VERTICES; ++i) {
        float f = static_cast<float>(i + uiSeed);
        pkVertex[i] = NiVec3(f, f * 0.5f, f * 0.25f);
        pkNormal[i] = NiVec3(0.0f, 0.0f, 1.0f);
        pkColor[i] = NiRgba(1.0f, 0.5f, 0.25f, 1.0f);
        pkTexture[i] = NiVec2(f * 0.01f, f * 0.02f);
    }
    auto* pusList = NiAllocArray<uint16_t>(3u * SHAPE_TRIANGLES);
    for (uint32_t i = 0; i < 3u * SHAPE_TRIANGLES; ++i) {
        pusList[i] = static_cast<uint16_t>((i * 7 + uiSeed) % SHAPE_VERTICES);
    }
    return new NiTriShape(new NiTriShapeData(SHAPE_VERTICES, pkVertex, pkNormal, pkColor,
                                             pkTexture, SHAPE_TRIANGLES, pusList));
}

// A root whose groups of GROUP_SIZE children each share a material; the children are
// triangle shapes (bShapes) or empty nodes. rkObjects receives the number of objects.
NiNode* MakeScene(uint32_t uiChildren, bool bShapes, uint64_t& ruiObjects) {
    auto* pkRoot = new NiNode;
    ruiObjects = 1;
    for (uint32_t uiDone = 0; uiDone < uiChildren;) {
        auto* pkGroup = new NiNode;
        pkGroup->AttachProperty(new NiMaterialProperty);
        ruiObjects += 2;
        for (uint32_t i = 0; i < GROUP_SIZE && uiDone < uiChildren; ++i, ++uiDone) {
            if (bShapes) {
                pkGroup->InsertChild(MakeShape(uiDone));
                ruiObjects += 2;
            } else {
                pkGroup->InsertChild(new NiNode);
                ruiObjects += 1;
            }
        }
        pkRoot->InsertChild(pkGroup);
    }
    return pkRoot;
}

// Loads a small scene of both kinds once, so that the program's code pages the loader runs
// are in memory before the measured load (they are the program's, not the load's memory),
// then gives its memory back and starts the peak over (Linux: clear_refs 5).
void WarmUp(const std::string& kPath) {
    const std::string kWarm = kPath + ".warm";
    {
        uint64_t uiObjects = 0;
        NiStream kWriter;
        kWriter.AddTopLevelObject(MakeScene(GROUP_SIZE * 2, false, uiObjects));
        kWriter.AddTopLevelObject(MakeScene(2, true, uiObjects));
        if (kWriter.SaveFile(kWarm.c_str())) {
            NiStream kStream;
            kStream.LoadFile(kWarm.c_str());
        }
    }
    std::remove(kWarm.c_str());
    malloc_trim(0);
    if (std::FILE* pkFile = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", pkFile);
        std::fclose(pkFile);
    }
}

// The child side: loads the file and prints "<seconds> <peak KiB above the start> <read
// seconds> <bytes read> <KiB the loaded objects keep>".
int LoadOnly(const char* pcPath) {
    NiRegisterAllEngineClasses();
    WarmUp(pcPath);
    long lStartKb = 0, lPeakKb = 0;
    ReadMemory(lStartKb, lPeakKb);
    double dStart = Now();
    NiStream kStream;
    bool bOk = kStream.LoadFile(pcPath);
    double dSeconds = Now() - dStart;
    long lNowKb = 0;
    ReadMemory(lNowKb, lPeakKb);
    // What stays once the load's own memory is given back: the scene.
    malloc_trim(0);
    long lKeptKb = 0, lUnused = 0;
    ReadMemory(lKeptKb, lUnused);
    if (!bOk) {
        std::fprintf(stderr, "load failed: %s\n", NiStreamErrorText);
        return 1;
    }
    // The floor a load cannot beat: the file read into memory that is new to the process
    // (its pages are faulted in as a load's objects are).
    double dReadStart = Now();
    std::FILE* pkFile = std::fopen(pcPath, "rb");
    std::size_t uiRead = 0;
    if (pkFile) {
        std::fseek(pkFile, 0, SEEK_END);
        long lSize = std::ftell(pkFile);
        std::rewind(pkFile);
        std::unique_ptr<uint8_t[]> spBytes(new uint8_t[lSize > 0 ? lSize : 1]);
        uiRead = std::fread(spBytes.get(), 1, lSize > 0 ? static_cast<std::size_t>(lSize) : 0, pkFile);
        std::fclose(pkFile);
    }
    double dRead = Now() - dReadStart;
    std::printf("%.6f %ld %.6f %zu %ld\n", dSeconds, lPeakKb - lStartKb, dRead, uiRead, lKeptKb - lStartKb);
    return 0;
}

// Runs this program with --load on the file; false when the child failed.
bool LoadInChild(const char* pcSelf, const std::string& kPath, double& rdSeconds, long& rlPeakKb,
                 double& rdRead, long& rlKeptKb) {
    int aiPipe[2];
    if (pipe(aiPipe) != 0) return false;
    pid_t iChild = fork();
    if (iChild < 0) return false;
    if (iChild == 0) {
        dup2(aiPipe[1], 1);
        close(aiPipe[0]);
        close(aiPipe[1]);
        execl(pcSelf, pcSelf, "--load", kPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(aiPipe[1]);
    char acText[128] = {};
    std::size_t uiRead = 0;
    ssize_t iRead;
    while (uiRead + 1 < sizeof(acText) &&
           (iRead = read(aiPipe[0], acText + uiRead, sizeof(acText) - 1 - uiRead)) > 0) {
        uiRead += static_cast<std::size_t>(iRead);
    }
    close(aiPipe[0]);
    int iStatus = 0;
    waitpid(iChild, &iStatus, 0);
    if (!WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0) return false;
    std::size_t uiBytes = 0;
    return std::sscanf(acText, "%lf %ld %lf %zu %ld", &rdSeconds, &rlPeakKb, &rdRead, &uiBytes,
                       &rlKeptKb) == 5;
}

// The load time of one size, for the growth figure.
struct SizeResult {
    uint64_t m_uiObjects = 0;
    double m_dLoadSeconds = 0.0;
};

bool RunSize(const char* pcSelf, const std::string& kFolder, const char* pcKind,
             uint32_t uiChildren, bool bShapes, SizeResult& rkResult) {
    uint64_t uiObjects = 0;
    NiStream kWriter;
    kWriter.AddTopLevelObject(MakeScene(uiChildren, bShapes, uiObjects));

    // The best of three writes to memory, into the same buffer (the first write also
    // pays for the buffer's pages).
    std::vector<uint8_t> kBytes;
    double dWrite = 1e30;
    for (int i = 0; i < 3; ++i) {
        double dStart = Now();
        if (!kWriter.SaveToMemory(kBytes)) return false;
        double dSeconds = Now() - dStart;
        if (dSeconds < dWrite) dWrite = dSeconds;
    }
    std::string kPath = kFolder + "/nifbench-" + std::to_string(getpid()) + ".nif";
    std::FILE* pkFile = std::fopen(kPath.c_str(), "wb");
    bool bWritten = pkFile && std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile) == kBytes.size();
    if (pkFile && std::fclose(pkFile) != 0) bWritten = false;
    const double dMegabytes = static_cast<double>(kBytes.size()) / 1e6;
    kBytes.clear();
    kBytes.shrink_to_fit();
    if (!bWritten) {
        std::fprintf(stderr, "cannot write %s\n", kPath.c_str());
        return false;
    }

    // The best of three loads, each in a fresh process; the peak of the fastest is shown.
    double dLoad = 1e30, dRead = 1e30;
    long lPeakKb = 0, lKeptKb = 0;
    for (int i = 0; i < 3; ++i) {
        double dSeconds = 0, dReadSeconds = 0;
        long lKb = 0, lKept = 0;
        if (!LoadInChild(pcSelf, kPath, dSeconds, lKb, dReadSeconds, lKept)) {
            std::remove(kPath.c_str());
            std::fprintf(stderr, "the load of %s failed\n", kPath.c_str());
            return false;
        }
        if (dSeconds < dLoad) {
            dLoad = dSeconds;
            lPeakKb = lKb;
            lKeptKb = lKept;
        }
        if (dReadSeconds < dRead) dRead = dReadSeconds;
    }
    std::remove(kPath.c_str());
    const double dPeakMb = static_cast<double>(lPeakKb) * 1024.0 / 1e6;
    const double dKeptMb = static_cast<double>(lKeptKb) * 1024.0 / 1e6;
    std::printf("%-7s %9llu %9.1f %10.1f %10.1f %12.0f %10.1f %6.3f %6.3f %10.1f %9.2f\n", pcKind,
                static_cast<unsigned long long>(uiObjects), dMegabytes, dMegabytes / dWrite,
                dMegabytes / dLoad, static_cast<double>(uiObjects) / dLoad, dPeakMb,
                dPeakMb / dMegabytes, dKeptMb / dMegabytes, dMegabytes / dRead, dLoad / dRead);
    std::fflush(stdout);
    rkResult.m_uiObjects = uiObjects;
    rkResult.m_dLoadSeconds = dLoad;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return LoadOnly(argv[2]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--write") == 0) {
        NiRegisterAllEngineClasses();
        uint64_t uiObjects = 0;
        NiStream kWriter;
        const bool bShapes = argc == 4;
        kWriter.AddTopLevelObject(
            MakeScene(static_cast<uint32_t>(std::atoi(argv[3])), bShapes, uiObjects));
        return kWriter.SaveFile(argv[2]) ? 0 : 1;
    }
    bool bQuick = false;
    std::string kFolder = "/tmp";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            bQuick = true;
        } else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            kFolder = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--folder <dir>]\n", argv[0]);
            return 64;
        }
    }
    KartSetDebugOutputSink([](const char*) {});
    NiRegisterAllEngineClasses();

    // "read MB/s": the file read into new memory, the floor of a load; "load/read": the
    // load's time over that read's. "kept/MB": what the loaded scene keeps, per file MB.
    std::printf("%-7s %9s %9s %10s %10s %12s %10s %6s %6s %10s %9s\n", "scene", "objects", "MB",
                "write MB/s", "load MB/s", "objects/s", "peak MB", "peak/MB", "kept/MB", "read MB/s",
                "load/read");
    const std::vector<uint32_t> kShapes = bQuick ? std::vector<uint32_t>{100, 1000}
                                                 : std::vector<uint32_t>{1000, 3000, 10000};
    const std::vector<uint32_t> kNodes = bQuick ? std::vector<uint32_t>{10000, 50000}
                                                : std::vector<uint32_t>{50000, 200000, 500000};
    bool bOk = true;
    // How the load time grows from the smallest size of a kind to the largest.
    auto kRunKind = [&](const char* pcKind, const std::vector<uint32_t>& kSizes, bool bShapes) {
        std::vector<SizeResult> kResults;
        for (uint32_t n : kSizes) {
            SizeResult kResult;
            if (RunSize(argv[0], kFolder, pcKind, n, bShapes, kResult)) kResults.push_back(kResult);
            else bOk = false;
        }
        if (kResults.size() < 2 || kResults.front().m_dLoadSeconds <= 0.0) return;
        const SizeResult& kFirst = kResults.front();
        const SizeResult& kLast = kResults.back();
        std::printf("%s: %.1f times the objects load in %.2f times the time\n", pcKind,
                    static_cast<double>(kLast.m_uiObjects) / static_cast<double>(kFirst.m_uiObjects),
                    kLast.m_dLoadSeconds / kFirst.m_dLoadSeconds);
    };
    kRunKind("shapes", kShapes, true);
    kRunKind("nodes", kNodes, false);
    return bOk ? 0 : 1;
}
