// The inspector's picture modes run as a program: a scene drawn to a BMP through the
// renderer, and images written as PAM files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/NiImageFile.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRenderRegistration.h"

namespace {

struct ModeRun {
    int iStatus = -1;
    std::string kOutput;
};

template <class T>
T* Array(std::initializer_list<T> k) {
    T* p = NiAllocArray<T>(k.size());
    std::copy(k.begin(), k.end(), p);
    return p;
}

class NifInspectModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char acDir[] = "/tmp/nifinspect-modes-XXXXXX";
        ASSERT_NE(mkdtemp(acDir), nullptr);
        m_kDir = acDir;
        NiRegisterCoreClasses();
        NiRegisterGeometryClasses();
        NiRegisterRenderClasses();
    }
    void TearDown() override { std::system(("rm -rf " + m_kDir).c_str()); }

    std::string Path(const std::string& kName) const { return m_kDir + "/" + kName; }
    static ModeRun Inspect(const std::string& kArguments) {
        // The GL driver keeps memory until exit: leaks are not looked for here.
        const std::string kCommand = "ASAN_OPTIONS=detect_leaks=0 " NIFINSPECT_PATH " " + kArguments + " 2>&1";
        ModeRun kRun;
        FILE* pkPipe = popen(kCommand.c_str(), "r");
        if (!pkPipe) return kRun;
        char acBuffer[4096];
        std::size_t n;
        while ((n = std::fread(acBuffer, 1, sizeof acBuffer, pkPipe)) > 0) kRun.kOutput.append(acBuffer, n);
        const int iWait = pclose(pkPipe);
        if (WIFEXITED(iWait)) kRun.iStatus = WEXITSTATUS(iWait);
        if (kRun.kOutput.find("Sanitizer") != std::string::npos) kRun.iStatus = -1;
        return kRun;
    }
    static std::vector<uint8_t> Read(const std::string& kPath) {
        std::ifstream kIn(kPath, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(kIn), {});
    }
    static void WriteBytes(const std::string& kPath, const std::vector<uint8_t>& kBytes) {
        std::ofstream(kPath, std::ios::binary).write(reinterpret_cast<const char*>(kBytes.data()),
                                                      static_cast<std::streamsize>(kBytes.size()));
    }
    // The picture as the engine's image loader reads it.
    static NiRef<NiRawImageData> LoadPicture(const std::string& kPath) {
        NiRef<NiRawImageData> sp = new NiRawImageData;
        EXPECT_TRUE(NiLoadImageFile(kPath.c_str(), sp)) << kPath;
        return sp;
    }

    // A red emissive quad facing -X, y and z in -1..1, at x = 0; with a camera when asked.
    std::string RedQuadScene(const std::string& kName, bool bCamera) {
        NiNode* pkRoot = new NiNode;
        auto* pkQuad = new NiTriShape(new NiTriShapeData(
            4, Array<NiVec3>({{0, -1, -1}, {0, -1, 1}, {0, 1, 1}, {0, 1, -1}}),
            Array<NiVec3>({{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}), nullptr, nullptr, 2,
            Array<uint16_t>({0, 1, 2, 0, 2, 3})));
        auto* pkMaterial = new NiMaterialProperty;
        pkMaterial->SetEmittance(NiRgb(1, 0, 0));
        pkMaterial->SetDiffuseColor(NiRgb(0, 0, 0));
        pkMaterial->SetAmbientColor(NiRgb(0, 0, 0));
        pkQuad->AttachProperty(pkMaterial);
        pkRoot->InsertChild(pkQuad);
        NiStream kWriter;
        kWriter.AddTopLevelObject(pkRoot);
        if (bCamera) {
            // Close and narrow: the quad fills the whole picture.
            auto* pkCamera = new NiCamera;
            pkCamera->m_localTranslate = NiVec3(-5, 0, 0);
            pkCamera->SetFrustum(NiFrustum{-0.05f, 0.05f, 0.05f, -0.05f, 1.0f, 20.0f});
            kWriter.AddTopLevelObject(pkCamera);
        }
        std::vector<uint8_t> kBytes;
        EXPECT_TRUE(kWriter.SaveToMemory(kBytes));
        WriteBytes(Path(kName), kBytes);
        return Path(kName);
    }

    std::string m_kDir;
};

TEST_F(NifInspectModesTest, RenderDrawsARedQuadInTheCentreOnBlack) {
    const std::string kScene = RedQuadScene("quad.nif", false);
    const ModeRun kRun = Inspect("--render " + Path("quad.bmp") + " " + kScene);
    ASSERT_EQ(kRun.iStatus, 0) << kRun.kOutput;
    const std::vector<uint8_t> k = Read(Path("quad.bmp"));
    ASSERT_GE(k.size(), 30u);
    EXPECT_EQ(k[28], 32);  // a 32-bit picture
    const NiRef<NiRawImageData> sp = LoadPicture(Path("quad.bmp"));
    EXPECT_EQ(sp->GetWidth(), 320u);
    EXPECT_EQ(sp->GetHeight(), 240u);
    EXPECT_EQ(sp->GetRgb(160, 120), 0xFF0000u);
    for (auto [x, y] : {std::pair{1, 1}, {318, 1}, {1, 238}, {318, 238}}) EXPECT_EQ(sp->GetRgb(x, y), 0u) << x << "," << y;
}

TEST_F(NifInspectModesTest, RenderTakesTheFilesCameraAndTheSize) {
    const std::string kScene = RedQuadScene("camera.nif", true);
    const ModeRun kRun = Inspect("--render " + Path("camera.bmp") + " --size 64x32 " + kScene);
    ASSERT_EQ(kRun.iStatus, 0) << kRun.kOutput;
    const NiRef<NiRawImageData> sp = LoadPicture(Path("camera.bmp"));
    EXPECT_EQ(sp->GetWidth(), 64u);
    EXPECT_EQ(sp->GetHeight(), 32u);
    EXPECT_EQ(sp->GetRgb(1, 1), 0xFF0000u);  // the close camera sees only the quad
    EXPECT_EQ(sp->GetRgb(62, 30), 0xFF0000u);
}

TEST_F(NifInspectModesTest, RenderReportsBadUseAndFailedLoads) {
    EXPECT_EQ(Inspect("--render " + Path("x.bmp")).iStatus, 64);
    EXPECT_EQ(Inspect("--render " + Path("x.bmp") + " --size 0x5 " + Path("q.nif")).iStatus, 64);
    EXPECT_EQ(Inspect("--render " + Path("x.bmp") + " --size 64 " + Path("q.nif")).iStatus, 64);
    WriteBytes(Path("junk.nif"), {'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e', 'n', 'e'});
    const ModeRun kRun = Inspect("--render " + Path("x.bmp") + " " + Path("junk.nif"));
    EXPECT_GE(kRun.iStatus, 1) << kRun.kOutput;
    EXPECT_LT(kRun.iStatus, 64) << kRun.kOutput;
    EXPECT_NE(kRun.kOutput.find("nifinspect: "), std::string::npos);
    EXPECT_TRUE(Read(Path("x.bmp")).empty());
}

TEST_F(NifInspectModesTest, ImageWritesThePixelsAsPam) {
    // A 2 x 2 TGA with alpha, top row first: red, green / blue, half-transparent white.
    std::vector<uint8_t> kTga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
    const uint8_t aucBgra[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128};
    kTga.insert(kTga.end(), std::begin(aucBgra), std::end(aucBgra));
    WriteBytes(Path("a.tga"), kTga);
    ModeRun kRun = Inspect("--image " + Path("a.pam") + " " + Path("a.tga"));
    ASSERT_EQ(kRun.iStatus, 0) << kRun.kOutput;
    const std::string kHeader = "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> kExpected(kHeader.begin(), kHeader.end());
    for (uint8_t b : {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}) kExpected.push_back(b);
    EXPECT_EQ(Read(Path("a.pam")), kExpected);

    // A 24-bit image has no alpha: 255 everywhere.
    std::vector<uint8_t> kRgb = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, 10, 20, 30};
    WriteBytes(Path("b.tga"), kRgb);
    kRun = Inspect("--image " + Path("b.pam") + " " + Path("b.tga"));
    ASSERT_EQ(kRun.iStatus, 0) << kRun.kOutput;
    const std::vector<uint8_t> kB = Read(Path("b.pam"));
    ASSERT_GE(kB.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(kB.end() - 4, kB.end()), (std::vector<uint8_t>{30, 20, 10, 255}));
}

TEST_F(NifInspectModesTest, ImageStoredAsASceneFileIsRead) {
    // A 1 x 1 RGB image saved the way light maps and track textures are: a scene file.
    NiRef<NiRawImageData> spRaw = new NiRawImageData(NiRawImageData::FORMAT_RGB, 1, 1);
    ASSERT_NE(spRaw->GetPixels(), nullptr);
    spRaw->GetPixels()[0] = 10, spRaw->GetPixels()[1] = 20, spRaw->GetPixels()[2] = 30;
    NiStream kWriter;
    kWriter.AddTopLevelObject(spRaw);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
    WriteBytes(Path("light.nif"), kBytes);
    const ModeRun kRun = Inspect("--image " + Path("l.pam") + " " + Path("light.nif"));
    ASSERT_EQ(kRun.iStatus, 0) << kRun.kOutput;
    const std::vector<uint8_t> kPam = Read(Path("l.pam"));
    ASSERT_GE(kPam.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(kPam.end() - 4, kPam.end()), (std::vector<uint8_t>{10, 20, 30, 255}));
}

TEST_F(NifInspectModesTest, ImageThatDoesNotReadIsNamedAndFails) {
    WriteBytes(Path("bad.tga"), {1, 2, 3});
    for (const std::string& kIn : {Path("bad.tga"), Path("missing.bmp"), Path("noextension")}) {
        const ModeRun kRun = Inspect("--image " + Path("o.pam") + " " + kIn);
        EXPECT_NE(kRun.iStatus, 0) << kRun.kOutput;
        EXPECT_NE(kRun.iStatus, -1) << kRun.kOutput;
        EXPECT_NE(kRun.kOutput.find(kIn), std::string::npos) << kRun.kOutput;
    }
    EXPECT_EQ(Inspect("--image " + Path("o.pam")).iStatus, 64);
}

}  // namespace
