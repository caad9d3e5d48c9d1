// nifinspect run as a program on files written by the test: the tree it prints, and
// failures (missing, malformed, truncated and random files) that end with the stream's
// error code and text, never with a crash or a sanitizer report.
#include <algorithm>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/tests/RecordBuilder.h"

namespace {

// Exit statuses the sanitizers use in the child, apart from every status the program has.
constexpr int ASAN_STATUS = 199;
constexpr int UBSAN_STATUS = 198;

struct ToolRun {
    int iStatus = -1;  // exit status; -1 when the program crashed or a sanitizer reported
    std::string kOutput;  // standard output and standard error
};

class NifInspectTest : public ::testing::Test {
protected:
    void SetUp() override {
        char acDir[] = "/tmp/nifinspect-XXXXXX";
        ASSERT_NE(mkdtemp(acDir), nullptr);
        m_kDir = acDir;
    }
    void TearDown() override {
        for (const std::string& kFile : m_kFiles) std::remove(kFile.c_str());
        rmdir(m_kDir.c_str());
    }

    std::string Write(const std::string& kName, const std::vector<uint8_t>& kBytes) {
        std::string kPath = m_kDir + "/" + kName;
        std::ofstream kFile(kPath, std::ios::binary);
        kFile.write(reinterpret_cast<const char*>(kBytes.data()),
                    static_cast<std::streamsize>(kBytes.size()));
        m_kFiles.push_back(kPath);
        return kPath;
    }

    // Runs the program in the folder when one is given.
    static ToolRun Inspect(const std::string& kArguments, const std::string& kFolder = "") {
        std::string kCommand = (kFolder.empty() ? "" : "cd '" + kFolder + "' && ") +
                               "ASAN_OPTIONS=exitcode=" + std::to_string(ASAN_STATUS) +
                               " UBSAN_OPTIONS=halt_on_error=1:exitcode=" +
                               std::to_string(UBSAN_STATUS) + " " NIFINSPECT_PATH " " +
                               kArguments + " 2>&1";
        ToolRun kRun;
        FILE* pkPipe = popen(kCommand.c_str(), "r");
        if (!pkPipe) return kRun;
        char acBuffer[4096];
        std::size_t uiRead;
        while ((uiRead = std::fread(acBuffer, 1, sizeof(acBuffer), pkPipe)) > 0) {
            kRun.kOutput.append(acBuffer, uiRead);
        }
        int iWait = pclose(pkPipe);
        if (WIFEXITED(iWait)) kRun.iStatus = WEXITSTATUS(iWait);
        // Any sanitizer report (a leak report keeps the status of the failed load).
        if (kRun.kOutput.find("Sanitizer") != std::string::npos) kRun.iStatus = -1;
        return kRun;
    }

    // A failure the program reports itself: a status of the stream's codes, a message.
    static void ExpectReportedFailure(const ToolRun& kRun) {
        EXPECT_GE(kRun.iStatus, 1) << kRun.kOutput;
        EXPECT_LT(kRun.iStatus, 64) << kRun.kOutput;
        EXPECT_NE(kRun.kOutput.find("nifinspect: "), std::string::npos) << kRun.kOutput;
    }

    std::string m_kDir;
    std::vector<std::string> m_kFiles;
};

// A node's record after its NiObjectNET part, with no transform, properties or children
// beyond those given.
void NodeBody(RecordBuilder& b, std::vector<uint32_t> kProperties, std::vector<uint32_t> kChildren) {
    b.U16(0);
    for (int i = 0; i < 3; ++i) b.F32(0.0f);  // translation
    for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);  // rotation
    b.F32(1.0f);  // scale
    for (int i = 0; i < 3; ++i) b.F32(0.0f);  // velocity
    b.U32(static_cast<uint32_t>(kProperties.size()));
    for (uint32_t uiId : kProperties) b.Link(uiId);
    b.U32(0);  // no collision volume
    b.U32(static_cast<uint32_t>(kChildren.size()));
    for (uint32_t uiId : kChildren) b.Link(uiId);
    b.U32(0);  // no effects
}

// A node with two extra-data records, a property and a child node with a record of its
// own; a second top-level record; a record nothing links to.
RecordBuilder SmallScene() {
    RecordBuilder b;
    b.Header();
    b.TopLevel().Record("NiNode", 10).Str("root").Link(20).Link(0);
    NodeBody(b, {40}, {50});
    b.Record("NiStringExtraData", 20).Link(30).U32(6).Str("hello");
    b.Record("NiExtraData", 30).Link(0).U32(3).Raw("abc", 3);
    b.Record("NiShadeProperty", 40).Str("shade").Link(0).Link(0).U16(1);
    b.Record("NiNode", 50).Str("child").Link(60).Link(0);
    NodeBody(b, {}, {});
    b.Record("NiStringExtraData", 60).Link(0).U32(0).Str("tail");
    b.Record("NiExtraData", 70).Link(0).U32(0);
    b.TopLevel().Record("NiExtraData", 80).Link(0).U32(1).Raw("z", 1);
    b.End();
    return b;
}

}  // namespace

TEST_F(NifInspectTest, PrintsTheObjectsAsATreeFromTheTopLevelObjects) {
    std::string kPath = Write("scene.nif", SmallScene().Bytes());
    ToolRun kRun = Inspect(kPath);
    ASSERT_EQ(kRun.iStatus, 0) << kRun.kOutput;
    const std::string& k = kRun.kOutput;
    EXPECT_NE(k.find("version 3.1, 8 objects, 2 top level"), std::string::npos) << k;
    // Writer ids in collection order; children indented under their owner, the records of
    // one list side by side; file ids kept.
    const char* const apcTree[] = {
        "\n#1 NiNode \"root\" (file id 10) [top level]\n",
        "\n  #2 NiStringExtraData (file id 20)\n",
        "\n  #3 NiExtraData (file id 30)\n",
        "\n  #4 NiShadeProperty \"shade\" (file id 40)\n",
        "\n  #5 NiNode \"child\" (file id 50)\n",
        "\n    #6 NiStringExtraData (file id 60)\n",
        "\n#7 NiExtraData (file id 80) [top level]\n",
        "\nnot reached from a top-level object:\n  NiExtraData (file id 70)\n",
    };
    std::size_t uiAt = 0;
    for (const char* pcLine : apcTree) {
        std::size_t uiFound = k.find(pcLine, uiAt);
        ASSERT_NE(uiFound, std::string::npos) << pcLine << " in\n" << k;
        uiAt = uiFound + 1;
    }
    // Debug lines under their object.
    EXPECT_NE(k.find("\n      | m_pString = hello\n"), std::string::npos) << k;
    EXPECT_NE(k.find("\n        | m_pString = tail\n"), std::string::npos) << k;

    ToolRun kBrief = Inspect("--brief " + kPath);
    ASSERT_EQ(kBrief.iStatus, 0);
    EXPECT_EQ(kBrief.kOutput.find("m_pString"), std::string::npos) << kBrief.kOutput;
}

TEST_F(NifInspectTest, PrintsANodeTreeWithItsPropertiesAndLights) {
    // root (z-buffer property; point light as child and effect) -> lit (ambient light).
    NiRegisterCoreClasses();
    std::vector<uint8_t> kBytes;
    {
        NiNode* pkRoot = new NiNode;
        pkRoot->AssignName("root");
        pkRoot->AttachProperty(new NiZBufferProperty);
        auto* pkLamp = new NiPointLight;
        pkLamp->AssignName("lamp");
        pkRoot->InsertChild(pkLamp);
        pkRoot->AttachEffect(pkLamp);
        NiNode* pkLit = new NiNode;
        pkLit->AssignName("lit");
        pkLit->InsertChild(new NiAmbientLight);
        pkRoot->InsertChild(pkLit);
        NiStream kWriter;
        kWriter.AddTopLevelObject(pkRoot);
        ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
    }
    ToolRun kRun = Inspect(Write("lights.nif", kBytes));
    ASSERT_EQ(kRun.iStatus, 0) << kRun.kOutput;
    const std::string& k = kRun.kOutput;
    const char* const apcInOrder[] = {
        "\n#1 NiNode \"root\"", "\n  #2 NiZBufferProperty", "\n  #3 NiPointLight \"lamp\"",
        "--- NiPointLight ---", "\n  #4 NiNode \"lit\"", "\n    #5 NiAmbientLight",
    };
    std::size_t uiAt = 0;
    for (const char* pcText : apcInOrder) {
        std::size_t uiFound = k.find(pcText, uiAt);
        ASSERT_NE(uiFound, std::string::npos) << pcText << " in\n" << k;
        uiAt = uiFound + 1;
    }
    // The root's debug lines name its one effect; the light is listed once.
    EXPECT_NE(k.find("effect[0]"), std::string::npos) << k;
    EXPECT_EQ(k.find("NiPointLight \"lamp\"", k.find("NiPointLight \"lamp\"") + 1),
              std::string::npos) << k;
}

TEST_F(NifInspectTest, LoadFailuresExitWithTheStreamsCodeAndText) {
    struct Case {
        const char* pcWhat;
        std::vector<uint8_t> kBytes;
        int iStatus;
        const char* pcText;
    };
    RecordBuilder kUnknown;
    kUnknown.Header().TopLevel().Record("NoSuchClass", 1).End();
    RecordBuilder kOlder;
    kOlder.Header("Nimbusware File Format, Version 2.3");
    const std::string kGarbage = "\x7f" "ELF garbage that is not a scene file\n";
    const Case akCases[] = {
        {"not a scene file", std::vector<uint8_t>(kGarbage.begin(), kGarbage.end()), 2,
         "is not a NIF file"},
        {"empty file", {}, 2, "is not a NIF file"},
        {"older version", kOlder.Bytes(), 3, "2.30 is older version, expecting 3.1"},
        {"unknown class", kUnknown.Bytes(), 5, "cannot find create function NoSuchClass"},
    };
    int iFile = 0;
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcWhat);
        ToolRun kRun = Inspect(Write("bad" + std::to_string(iFile++), c.kBytes));
        EXPECT_EQ(kRun.iStatus, c.iStatus) << kRun.kOutput;
        EXPECT_NE(kRun.kOutput.find(c.pcText), std::string::npos) << kRun.kOutput;
    }

    ToolRun kMissing = Inspect(m_kDir + "/missing.nif");
    EXPECT_EQ(kMissing.iStatus, 1) << kMissing.kOutput;
    EXPECT_NE(kMissing.kOutput.find("missing.nif cannot load file"), std::string::npos);

    ToolRun kFolder = Inspect(m_kDir);
    EXPECT_GE(kFolder.iStatus, 1) << kFolder.kOutput;
    EXPECT_LT(kFolder.iStatus, 64) << kFolder.kOutput;

    EXPECT_EQ(Inspect("").iStatus, 64);
    EXPECT_EQ(Inspect("--bogus x").iStatus, 64);
}

TEST_F(NifInspectTest, TruncatedAndRandomFilesGiveAMessageNeverACrash) {
    const std::vector<uint8_t> kScene = SmallScene().Bytes();
    // Cuts inside the records (the header lines are the stream's own concern).
    std::size_t uiRecords = 0;
    for (std::size_t i = 0, uiLines = 0; i < kScene.size() && uiLines < 4; ++i) {
        uiLines += kScene[i] == '\n';
        uiRecords = i + 1;
    }
    // Every cut of the records is a load failure for the stream's own tests; here the
    // program is started on a spread of them (each start costs a process under the
    // sanitizers): the first and last bytes and about sixteen cuts between.
    std::vector<std::size_t> kCuts;
    const std::size_t uiSpan = kScene.size() - uiRecords;
    for (std::size_t uiCut = uiRecords; uiCut < kScene.size(); uiCut += std::max<std::size_t>(1, uiSpan / 16)) {
        kCuts.push_back(uiCut);
    }
    kCuts.push_back(uiRecords + 1);
    kCuts.push_back(kScene.size() - 1);
    for (std::size_t uiCut : kCuts) {
        SCOPED_TRACE(uiCut);
        std::vector<uint8_t> kBytes(kScene.begin(), kScene.begin() + static_cast<std::ptrdiff_t>(uiCut));
        ExpectReportedFailure(Inspect(Write("cut" + std::to_string(uiCut), kBytes)));
    }

    // Random record bytes after a valid header, and random bytes sprinkled into the scene.
    std::mt19937 kRandom(1234);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> kBytes(kScene.begin(), kScene.end());
        if (i % 2 == 0) {
            kBytes.resize(uiRecords);
            for (int n = 0; n < 200; ++n) kBytes.push_back(static_cast<uint8_t>(kRandom()));
        } else {
            for (int n = 0; n < 6; ++n) {
                kBytes[uiRecords + kRandom() % (kBytes.size() - uiRecords)] =
                    static_cast<uint8_t>(kRandom());
            }
        }
        ToolRun kRun = Inspect(Write("random" + std::to_string(i), kBytes));
        // A changed byte may leave a loadable file; what matters is a clean end.
        EXPECT_TRUE(kRun.iStatus == 0 || (kRun.iStatus >= 1 && kRun.iStatus < 64)) << kRun.kOutput;
    }
}

TEST_F(NifInspectTest, ALongChainOfRecordsIsListedWithoutRunningOutOfStack) {
    const uint32_t uiCount = 100000;
    RecordBuilder b;
    b.Header().TopLevel();
    for (uint32_t i = 1; i <= uiCount; ++i) {
        b.Record("NiExtraData", i).Link(i < uiCount ? i + 1 : 0).U32(0);
    }
    b.End();
    ToolRun kRun = Inspect("--brief " + Write("chain.nif", b.Bytes()));
    ASSERT_EQ(kRun.iStatus, 0) << kRun.kOutput.substr(0, 2000);
    EXPECT_NE(kRun.kOutput.find("\n#100000 NiExtraData (file id 100000)\n"), std::string::npos);
}

namespace {

// A scene whose root holds a keyframe manager that names one keyframe file.
std::vector<uint8_t> SceneNaming(const char* pcFile) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiNode", 1).Str("root").Link(0).Link(2);
    NodeBody(b, {}, {});
    b.Record("NiKeyframeManager", 2).Link(0).U16(12).F32(1).F32(0).F32(0).F32(1).Link(1);
    b.U32(1).Str("seq").U8(1).Str(pcFile).U32(0);
    b.End();
    return b.Bytes();
}

}  // namespace

TEST_F(NifInspectTest, FilesThatNameThemselvesOrEachOtherEndWithAMessage) {
    Write("self.nif", SceneNaming("self.nif"));
    Write("a.nif", SceneNaming("b.nif"));
    Write("b.nif", SceneNaming("a.nif"));
    for (const char* pcFile : {"self.nif", "a.nif"}) {
        SCOPED_TRACE(pcFile);
        ToolRun kRun = Inspect(std::string("--brief ") + pcFile, m_kDir);
        // The reference that leads back is refused; the file itself loads.
        ASSERT_EQ(kRun.iStatus, 0) << kRun.kOutput.substr(0, 2000);
        EXPECT_NE(kRun.kOutput.find("is being loaded already"), std::string::npos) << kRun.kOutput;
        EXPECT_NE(kRun.kOutput.find("NiKeyframeManager"), std::string::npos) << kRun.kOutput;
    }
}
