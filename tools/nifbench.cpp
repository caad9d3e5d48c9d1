// nifbench: builds scenes of growing size with the engine's classes, writes them and loads
// them back, and prints per size the write and load speed (MB/s), objects per second, the
// peak memory of the load, the memory the loaded scene keeps, and the load's time over
// the time of reading the file's bytes into new memory (load/read); then per kind how
// the load time grows with the object count. Last, scenes of many small shapes (3
// vertices, one triangle, each shape with data of its own): the medians of several runs
// of the load, of freeing the loaded scene and of reading the bytes, apart, and how
// load and free together grow from the smaller scene to the larger; the same again for a
// second load and free of the file in the same process (which finds the memory the first
// gave back: see NiLoadArena's kept chunks).
//   nifbench [--quick] [--small] [--runs N] [--folder <dir>] [--kept-mb N] [--pause-ms N]
//            (--small: small shapes only; --kept-mb: the load arenas' kept-memory limit;
//             --pause-ms: a wait before the second load, as between the scenes of a program)
//   nifbench --write <file> <count> [nodes|small]   writes one scene of shapes (of empty
//                                                   nodes, of small shapes), for profiling
//   nifbench --load <file> [K [P]]      loads it and frees it, twice; prints memory and
//                                       times (K: the kept-memory limit in MB, or -; P: the
//                                       pause before the second load in ms)
// Each load runs in a child process of its own (this program again, with --load), so its
// peak resident memory is the load's alone (after a small warm-up load that brings the
// loader's code into memory). Pin it to one core with taskset for figures
// that can be compared.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
constexpr uint16_t SMALL_SHAPE_VERTICES = 3;
constexpr uint16_t SMALL_SHAPE_TRIANGLES = 1;
constexpr uint32_t GROUP_SIZE = 100;

enum class SceneKind { SHAPES, SMALL_SHAPES, NODES };

double Now() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The clocks a small-shape load is timed by: wall-clock time; the processor time this
// thread used (its own work and the kernel's for it, page faults included, but no time
// spent waiting for a core another program holds); and its user part alone (this
// program's own work, without the kernel's page work).
constexpr int CLOCKS = 3;
const char* const CLOCK_NAMES[CLOCKS] = {"wall", "cpu", "user"};

void ReadClocks(double adNow[CLOCKS]) {
    adNow[0] = Now();
    timespec kTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &kTime);
    adNow[1] = static_cast<double>(kTime.tv_sec) + static_cast<double>(kTime.tv_nsec) * 1e-9;
    rusage kUsage{};
    getrusage(RUSAGE_THREAD, &kUsage);
    adNow[2] = static_cast<double>(kUsage.ru_utime.tv_sec) +
               static_cast<double>(kUsage.ru_utime.tv_usec) * 1e-6;
}

// Seconds on each clock since adStart.
void ClocksSince(const double adStart[CLOCKS], double adSeconds[CLOCKS]) {
    double adNow[CLOCKS];
    ReadClocks(adNow);
    for (int i = 0; i < CLOCKS; ++i) adSeconds[i] = adNow[i] - adStart[i];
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

// A triangle shape with positions, normals, colours, texture coordinates and a list, of its
// own data.
NiTriShape* MakeShape(uint32_t uiSeed, uint16_t usVertices, uint16_t usTriangles) {
    auto* pkVertex = NiAllocArray<NiVec3>(usVertices);
    auto* pkNormal = NiAllocArray<NiVec3>(usVertices);
    auto* pkColor = NiAllocArray<NiRgba>(usVertices);
    auto* pkTexture = NiAllocArray<NiVec2>(usVertices);
    for (uint16_t i = 0; i < usVertices; ++i) {
        float f = static_cast<float>(i + uiSeed);
        pkVertex[i] = NiVec3(f, f * 0.5f, f * 0.25f);
        pkNormal[i] = NiVec3(0.0f, 0.0f, 1.0f);
        pkColor[i] = NiRgba(1.0f, 0.5f, 0.25f, 1.0f);
        pkTexture[i] = NiVec2(f * 0.01f, f * 0.02f);
    }
    auto* pusList = NiAllocArray<uint16_t>(3u * usTriangles);
    for (uint32_t i = 0; i < 3u * usTriangles; ++i) {
        pusList[i] = static_cast<uint16_t>((i * 7 + uiSeed) % usVertices);
    }
    return new NiTriShape(new NiTriShapeData(usVertices, pkVertex, pkNormal, pkColor, pkTexture,
                                             usTriangles, pusList));
}

// A root whose groups of GROUP_SIZE children each share a material; the children are
// triangle shapes, small triangle shapes or empty nodes. ruiObjects receives the number of
// objects.
NiNode* MakeScene(uint32_t uiChildren, SceneKind eKind, uint64_t& ruiObjects) {
    auto* pkRoot = new NiNode;
    ruiObjects = 1;
    for (uint32_t uiDone = 0; uiDone < uiChildren;) {
        auto* pkGroup = new NiNode;
        pkGroup->AttachProperty(new NiMaterialProperty);
        ruiObjects += 2;
        for (uint32_t i = 0; i < GROUP_SIZE && uiDone < uiChildren; ++i, ++uiDone) {
            if (eKind == SceneKind::SHAPES) {
                pkGroup->InsertChild(MakeShape(uiDone, SHAPE_VERTICES, SHAPE_TRIANGLES));
                ruiObjects += 2;
            } else if (eKind == SceneKind::SMALL_SHAPES) {
                pkGroup->InsertChild(
                    MakeShape(uiDone, SMALL_SHAPE_VERTICES, SMALL_SHAPE_TRIANGLES));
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
        kWriter.AddTopLevelObject(MakeScene(GROUP_SIZE * 2, SceneKind::NODES, uiObjects));
        kWriter.AddTopLevelObject(MakeScene(2, SceneKind::SHAPES, uiObjects));
        kWriter.AddTopLevelObject(MakeScene(GROUP_SIZE * 2, SceneKind::SMALL_SHAPES, uiObjects));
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

// What one load in a child process measured.
struct LoadResult {
    double m_dLoad = 0.0;  // seconds
    double m_dFree = 0.0;  // seconds to free the loaded scene
    double m_dRead = 0.0;  // seconds to read the bytes into new memory
    // The same three on each clock (CLOCK_NAMES).
    double m_adLoad[CLOCKS] = {};
    double m_adFree[CLOCKS] = {};
    double m_adRead[CLOCKS] = {};
    // The second load and free of the file, after the first and the read.
    double m_adLoad2[CLOCKS] = {};
    double m_adFree2[CLOCKS] = {};
    long m_lPeakKb = 0;    // peak resident memory of the load, KiB above the start
    long m_lKeptKb = 0;    // what the loaded scene keeps, KiB
};

// The child side: loads the file, frees what it loaded, reads it, then loads and frees it
// once more, and prints "<peak KiB above the start> <bytes read> <KiB the loaded objects
// keep>" and, for each clock, "<load seconds> <free seconds> <read seconds>" and then for
// each clock "<second load seconds> <second free seconds>".
int LoadOnly(const char* pcPath, const char* pcKeptMb, long lPauseMs) {
    NiRegisterAllEngineClasses();
    if (pcKeptMb && std::strcmp(pcKeptMb, "-") != 0) {
        NiLoadArena::SetKeptBytesLimit(static_cast<std::size_t>(std::atol(pcKeptMb)) << 20);
    }
    WarmUp(pcPath);
    long lStartKb = 0, lPeakKb = 0;
    ReadMemory(lStartKb, lPeakKb);
    double adStart[CLOCKS], adLoad[CLOCKS], adFree[CLOCKS], adRead[CLOCKS];
    ReadClocks(adStart);
    auto spStream = std::make_unique<NiStream>();
    bool bOk = spStream->LoadFile(pcPath);
    ClocksSince(adStart, adLoad);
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
    // The stream holds the only references to the top-level objects: every object of the
    // file goes with it.
    ReadClocks(adStart);
    spStream.reset();
    ClocksSince(adStart, adFree);
    // The floor a load cannot beat: the file read into memory that is new to the process
    // (its pages are faulted in as a load's objects are).
    ReadClocks(adStart);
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
    ClocksSince(adStart, adRead);
    // The same file again: what a program that loads one scene after another pays.
    if (lPauseMs > 0) usleep(static_cast<useconds_t>(lPauseMs) * 1000);
    double adLoad2[CLOCKS], adFree2[CLOCKS];
    ReadClocks(adStart);
    spStream = std::make_unique<NiStream>();
    bOk = spStream->LoadFile(pcPath);
    ClocksSince(adStart, adLoad2);
    ReadClocks(adStart);
    spStream.reset();
    ClocksSince(adStart, adFree2);
    if (!bOk) return 1;
    std::printf("%ld %zu %ld", lPeakKb - lStartKb, uiRead, lKeptKb - lStartKb);
    for (int i = 0; i < CLOCKS; ++i) std::printf(" %.6f %.6f %.6f", adLoad[i], adFree[i], adRead[i]);
    for (int i = 0; i < CLOCKS; ++i) std::printf(" %.6f %.6f", adLoad2[i], adFree2[i]);
    std::printf("\n");
    return 0;
}

// The kept-memory limit in MB the children are given (--kept-mb) and their pause before
// the second load (--pause-ms).
const char* g_pcKeptMb = "-";
const char* g_pcPauseMs = "0";

// Runs this program with --load on the file; false when the child failed.
bool LoadInChild(const char* pcSelf, const std::string& kPath, LoadResult& rkResult) {
    int aiPipe[2];
    if (pipe(aiPipe) != 0) return false;
    pid_t iChild = fork();
    if (iChild < 0) return false;
    if (iChild == 0) {
        dup2(aiPipe[1], 1);
        close(aiPipe[0]);
        close(aiPipe[1]);
        execl(pcSelf, pcSelf, "--load", kPath.c_str(), g_pcKeptMb, g_pcPauseMs, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(aiPipe[1]);
    char acText[512] = {};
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
    double (&adL)[CLOCKS] = rkResult.m_adLoad;
    double (&adF)[CLOCKS] = rkResult.m_adFree;
    double (&adR)[CLOCKS] = rkResult.m_adRead;
    int iUsed = 0;
    const int iFields = std::sscanf(acText, "%ld %zu %ld %lf %lf %lf %lf %lf %lf %lf %lf %lf%n",
                                  &rkResult.m_lPeakKb, &uiBytes, &rkResult.m_lKeptKb, &adL[0],
                                  &adF[0], &adR[0], &adL[1], &adF[1], &adR[1], &adL[2], &adF[2],
                                  &adR[2], &iUsed);
    if (iFields != 3 + 3 * CLOCKS) return false;
    // The second load's figures follow the first's.
    double (&adL2)[CLOCKS] = rkResult.m_adLoad2;
    double (&adF2)[CLOCKS] = rkResult.m_adFree2;
    if (std::sscanf(acText + iUsed, "%lf %lf %lf %lf %lf %lf", &adL2[0], &adF2[0], &adL2[1],
                    &adF2[1], &adL2[2], &adF2[2]) != 2 * CLOCKS) {
        return false;
    }
    rkResult.m_dLoad = adL[0];
    rkResult.m_dFree = adF[0];
    rkResult.m_dRead = adR[0];
    return true;
}

// Writes the scene to a new file in the folder; its path and size in MB come back.
bool WriteScene(NiObject* pkRoot, const std::string& kFolder, std::string& rkPath,
                double& rdMegabytes, double* pdWriteSeconds) {
    NiStream kWriter;
    kWriter.AddTopLevelObject(pkRoot);
    // The best of three writes to memory, into the same buffer (the first write also
    // pays for the buffer's pages).
    std::vector<uint8_t> kBytes;
    double dWrite = 1e30;
    for (int i = 0; i < (pdWriteSeconds ? 3 : 1); ++i) {
        double dStart = Now();
        if (!kWriter.SaveToMemory(kBytes)) return false;
        double dSeconds = Now() - dStart;
        if (dSeconds < dWrite) dWrite = dSeconds;
    }
    if (pdWriteSeconds) *pdWriteSeconds = dWrite;
    rkPath = kFolder + "/nifbench-" + std::to_string(getpid()) + ".nif";
    std::FILE* pkFile = std::fopen(rkPath.c_str(), "wb");
    bool bWritten = pkFile && std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile) == kBytes.size();
    if (pkFile && std::fclose(pkFile) != 0) bWritten = false;
    rdMegabytes = static_cast<double>(kBytes.size()) / 1e6;
    if (!bWritten) {
        std::fprintf(stderr, "cannot write %s\n", rkPath.c_str());
        std::remove(rkPath.c_str());
    }
    return bWritten;
}

// The load time of one size, for the growth figure.
struct SizeResult {
    uint64_t m_uiObjects = 0;
    double m_dLoadSeconds = 0.0;
};

bool RunSize(const char* pcSelf, const std::string& kFolder, const char* pcKind,
             uint32_t uiChildren, SceneKind eKind, SizeResult& rkResult) {
    uint64_t uiObjects = 0;
    std::string kPath;
    double dMegabytes = 0.0, dWrite = 0.0;
    if (!WriteScene(MakeScene(uiChildren, eKind, uiObjects), kFolder, kPath, dMegabytes, &dWrite)) {
        return false;
    }

    // The best of three loads, each in a fresh process; the peak of the fastest is shown.
    double dLoad = 1e30, dRead = 1e30;
    long lPeakKb = 0, lKeptKb = 0;
    for (int i = 0; i < 3; ++i) {
        LoadResult kLoad;
        if (!LoadInChild(pcSelf, kPath, kLoad)) {
            std::remove(kPath.c_str());
            std::fprintf(stderr, "the load of %s failed\n", kPath.c_str());
            return false;
        }
        if (kLoad.m_dLoad < dLoad) {
            dLoad = kLoad.m_dLoad;
            lPeakKb = kLoad.m_lPeakKb;
            lKeptKb = kLoad.m_lKeptKb;
        }
        if (kLoad.m_dRead < dRead) dRead = kLoad.m_dRead;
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

// The medians of several loads of one scene of small shapes, in wall-clock time and in
// processor time.
struct SmallResult {
    double m_adLoad[CLOCKS] = {};
    double m_adFree[CLOCKS] = {};
    double m_adRead[CLOCKS] = {};
    double m_adLoad2[CLOCKS] = {};  // the second load and free in the same process
    double m_adFree2[CLOCKS] = {};
};

double Median(std::vector<double> kValues) {
    if (kValues.empty()) return 0.0;
    std::sort(kValues.begin(), kValues.end());
    const std::size_t uiHalf = kValues.size() / 2;
    return kValues.size() % 2 ? kValues[uiHalf] : 0.5 * (kValues[uiHalf - 1] + kValues[uiHalf]);
}

// Loads a scene of uiShapes small shapes uiRuns times, each in a fresh process, and prints
// the medians of the load, of freeing what it loaded and of reading the bytes into new
// memory, with the ratios to the read: a line for each clock (see CLOCK_NAMES); then the
// same for the second load and free ("2nd").
bool RunSmallShapes(const char* pcSelf, const std::string& kFolder, uint32_t uiShapes,
                    uint32_t uiRuns, SmallResult& rkResult) {
    uint64_t uiObjects = 0;
    std::string kPath;
    double dMegabytes = 0.0;
    if (!WriteScene(MakeScene(uiShapes, SceneKind::SMALL_SHAPES, uiObjects), kFolder, kPath,
                    dMegabytes, nullptr)) {
        return false;
    }
    std::vector<double> akLoads[CLOCKS], akFrees[CLOCKS], akReads[CLOCKS];
    std::vector<double> akLoads2[CLOCKS], akFrees2[CLOCKS];
    for (uint32_t i = 0; i < uiRuns; ++i) {
        LoadResult kLoad;
        if (!LoadInChild(pcSelf, kPath, kLoad)) {
            std::remove(kPath.c_str());
            std::fprintf(stderr, "the load of %s failed\n", kPath.c_str());
            return false;
        }
        for (int iClock = 0; iClock < CLOCKS; ++iClock) {
            akLoads[iClock].push_back(kLoad.m_adLoad[iClock]);
            akFrees[iClock].push_back(kLoad.m_adFree[iClock]);
            akReads[iClock].push_back(kLoad.m_adRead[iClock]);
            akLoads2[iClock].push_back(kLoad.m_adLoad2[iClock]);
            akFrees2[iClock].push_back(kLoad.m_adFree2[iClock]);
        }
    }
    std::remove(kPath.c_str());
    for (int iRound = 0; iRound < 2; ++iRound) {
        for (int iClock = 0; iClock < CLOCKS; ++iClock) {
            const double dRead = rkResult.m_adRead[iClock] = Median(akReads[iClock]);
            double dLoad, dFree;
            if (iRound == 0) {
                dLoad = rkResult.m_adLoad[iClock] = Median(akLoads[iClock]);
                dFree = rkResult.m_adFree[iClock] = Median(akFrees[iClock]);
            } else {
                dLoad = rkResult.m_adLoad2[iClock] = Median(akLoads2[iClock]);
                dFree = rkResult.m_adFree2[iClock] = Median(akFrees2[iClock]);
            }
            const double dDivisor = dRead > 0.0 ? dRead : 1e-9;
            const std::string kClock = std::string(CLOCK_NAMES[iClock]) + (iRound ? " 2nd" : "");
            std::printf("%-8s %9u %9llu %8.1f %9.2f %9.2f %9.2f", kClock.c_str(), uiShapes,
                        static_cast<unsigned long long>(uiObjects), dMegabytes, dLoad * 1e3,
                        dFree * 1e3, dRead * 1e3);
            // A read is nearly all the kernel's work: its user part is no yardstick.
            if (iClock == 2) std::printf(" %9s %9s %9s\n", "-", "-", "-");
            else std::printf(" %9.2f %9.2f %9.2f\n", dLoad / dDivisor, dFree / dDivisor,
                             (dLoad + dFree) / dDivisor);
        }
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "--load") == 0) {
        return LoadOnly(argv[2], argc >= 4 ? argv[3] : nullptr, argc == 5 ? std::atol(argv[4]) : 0);
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--write") == 0) {
        NiRegisterAllEngineClasses();
        uint64_t uiObjects = 0;
        NiStream kWriter;
        SceneKind eKind = SceneKind::SHAPES;
        if (argc == 5) eKind = std::strcmp(argv[4], "small") == 0 ? SceneKind::SMALL_SHAPES
                                                                  : SceneKind::NODES;
        kWriter.AddTopLevelObject(
            MakeScene(static_cast<uint32_t>(std::atoi(argv[3])), eKind, uiObjects));
        return kWriter.SaveFile(argv[2]) ? 0 : 1;
    }
    bool bQuick = false;
    bool bSmallOnly = false;
    uint32_t uiRuns = 0;
    std::string kFolder = "/tmp";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            bQuick = true;
        } else if (std::strcmp(argv[i], "--small") == 0) {
            bSmallOnly = true;
        } else if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            kFolder = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            uiRuns = static_cast<uint32_t>(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--kept-mb") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 0) {
            g_pcKeptMb = argv[++i];
        } else if (std::strcmp(argv[i], "--pause-ms") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 0) {
            g_pcPauseMs = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--small] [--runs N] [--folder <dir>] [--kept-mb N] "
                         "[--pause-ms N]\n",
                         argv[0]);
            return 64;
        }
    }
    if (uiRuns == 0) uiRuns = bQuick ? 3 : 5;
    KartSetDebugOutputSink([](const char*) {});
    NiRegisterAllEngineClasses();

    // "read MB/s": the file read into new memory, the floor of a load; "load/read": the
    // load's time over that read's. "kept/MB": what the loaded scene keeps, per file MB.
    if (!bSmallOnly) {
        std::printf("%-7s %9s %9s %10s %10s %12s %10s %6s %6s %10s %9s\n", "scene", "objects",
                    "MB", "write MB/s", "load MB/s", "objects/s", "peak MB", "peak/MB", "kept/MB",
                    "read MB/s", "load/read");
    }
    const std::vector<uint32_t> kShapes = bQuick ? std::vector<uint32_t>{100, 1000}
                                                 : std::vector<uint32_t>{1000, 3000, 10000};
    const std::vector<uint32_t> kNodes = bQuick ? std::vector<uint32_t>{10000, 50000}
                                                : std::vector<uint32_t>{50000, 200000, 500000};
    bool bOk = true;
    // How the load time grows from the smallest size of a kind to the largest.
    auto kRunKind = [&](const char* pcKind, const std::vector<uint32_t>& kSizes, SceneKind eKind) {
        std::vector<SizeResult> kResults;
        for (uint32_t n : kSizes) {
            SizeResult kResult;
            if (RunSize(argv[0], kFolder, pcKind, n, eKind, kResult)) kResults.push_back(kResult);
            else bOk = false;
        }
        if (kResults.size() < 2 || kResults.front().m_dLoadSeconds <= 0.0) return;
        const SizeResult& kFirst = kResults.front();
        const SizeResult& kLast = kResults.back();
        std::printf("%s: %.1f times the objects load in %.2f times the time\n", pcKind,
                    static_cast<double>(kLast.m_uiObjects) / static_cast<double>(kFirst.m_uiObjects),
                    kLast.m_dLoadSeconds / kFirst.m_dLoadSeconds);
    };
    if (!bSmallOnly) {
        kRunKind("shapes", kShapes, SceneKind::SHAPES);
        kRunKind("nodes", kNodes, SceneKind::NODES);
    }

    // Small shapes: 3 vertices and one triangle, data of its own each. Times in ms, the
    // medians of uiRuns loads; "/read": over the time of reading the bytes into new memory.
    std::printf("\nsmall shapes, medians of %u runs (ms; wall clock, processor time, and its user "
                "part)\n",
                uiRuns);
    std::printf("%-8s %9s %9s %8s %9s %9s %9s %9s %9s %9s\n", "clock", "shapes", "objects", "MB",
                "load", "free", "read", "load/read", "free/read", "both/read");
    const std::vector<uint32_t> kSmall = bQuick ? std::vector<uint32_t>{2500, 25000}
                                                : std::vector<uint32_t>{25000, 250000};
    std::vector<SmallResult> kSmallResults;
    for (uint32_t n : kSmall) {
        SmallResult kResult;
        if (RunSmallShapes(argv[0], kFolder, n, uiRuns, kResult)) kSmallResults.push_back(kResult);
        else bOk = false;
    }
    for (int iRound = 0; iRound < 2; ++iRound) {
        for (int iClock = 0; iClock < CLOCKS && kSmallResults.size() == 2; ++iClock) {
            const SmallResult& kFirst = kSmallResults[0];
            const SmallResult& kLast = kSmallResults[1];
            const double dFirstLoad = iRound ? kFirst.m_adLoad2[iClock] : kFirst.m_adLoad[iClock];
            const double dFirstFree = iRound ? kFirst.m_adFree2[iClock] : kFirst.m_adFree[iClock];
            const double dLastLoad = iRound ? kLast.m_adLoad2[iClock] : kLast.m_adLoad[iClock];
            const double dLastFree = iRound ? kLast.m_adFree2[iClock] : kLast.m_adFree[iClock];
            if (dFirstLoad <= 0.0) continue;
            std::printf("small shapes (%s%s): %.0f times the shapes load and free in %.2f times "
                        "the time (load alone %.2f)\n",
                        CLOCK_NAMES[iClock], iRound ? ", 2nd" : "",
                        static_cast<double>(kSmall[1]) / kSmall[0],
                        (dLastLoad + dLastFree) / (dFirstLoad + dFirstFree), dLastLoad / dFirstLoad);
        }
    }
    return bOk ? 0 : 1;
}
