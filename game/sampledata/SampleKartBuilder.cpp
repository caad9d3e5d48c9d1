#include "game/sampledata/SampleKartBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiRotKey.h"
#include "engine/animation/NiSequenceStreamHelper.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiQuat.h"
#include "engine/core/NiStringExtraData.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/geometry/NiTriShape.h"
#include "game/scene/KartAnimationManager.h"
#include "game/scene/KartTextureNames.h"
#include "game/sampledata/SampleImageBuilder.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

constexpr float PI = 3.14159265f;
const char* const CLASS_WORDS[3] = {"100", "125", "250"};
const char* const RESOLUTION_WORDS[3] = {"low", "med", "high"};

// The pilot colours: the word of the 100cc and 125cc files, the word of the 250cc files
// and the colour the skins are drawn in.
struct SkinColour {
    const char* pcWord;
    const char* pcWord250;
    float r, g, b;
};
constexpr SkinColour SKIN_COLOURS[] = {
    {"blanc", "eagle", 0.9f, 0.9f, 0.9f},  {"bleu", "racer1", 0.2f, 0.3f, 1.0f},
    {"jaune", "snake", 1.0f, 0.9f, 0.15f}, {"noir", "bones", 0.18f, 0.18f, 0.2f},
    {"gold", "flame", 0.9f, 0.6f, 0.2f},   {"rouge", "dragon", 0.9f, 0.1f, 0.1f},
    {"vert", "racer2", 0.1f, 0.75f, 0.15f}, {"violet", "racer3", 0.7f, 0.3f, 0.9f},
};

// The texture names a model writes: the race models' form or the menu models' (the game
// finds each family's textures by its own form).
struct TextureNames {
    const char* const* ppcClassSkins;  // 3, by class
    const char* const* ppcPilotSkins;  // 3, by class
    const char* pcSeat;
    const char* pcTens;
    const char* pcUnits;
};
const char* const MENU_PILOT_SKINS[3] = {MENU_PILOT_SKIN, MENU_PILOT_SKIN, MENU_PILOT_SKIN};
const TextureNames RACE_TEXTURES = {KART_CLASS_SKINS, KART_PILOT_SKINS, KART_SEAT_SKIN, KART_TENS_PLATE,
                                    KART_UNITS_PLATE};
const TextureNames MENU_TEXTURES = {MENU_KART_SKINS, MENU_PILOT_SKINS, MENU_BLACK_SKIN, MENU_TENS_PLATE,
                                    MENU_UNITS_PLATE};

// ---------------------------------------------------------------- geometry

struct Box {
    NiVec3 lo, hi;
};

// Unlit shapes (vertex colours are the light, as the kart shading scales them).
class Shape {
public:
    void AddBox(const Box& b, float fShade = 1.0f)
    {
        const NiVec3 c[8] = {{b.lo.x, b.lo.y, b.lo.z}, {b.hi.x, b.lo.y, b.lo.z}, {b.hi.x, b.hi.y, b.lo.z},
                             {b.lo.x, b.hi.y, b.lo.z}, {b.lo.x, b.lo.y, b.hi.z}, {b.hi.x, b.lo.y, b.hi.z},
                             {b.hi.x, b.hi.y, b.hi.z}, {b.lo.x, b.hi.y, b.hi.z}};
        // Faces (outward), each with its own corners so the texture maps per face.
        const int f[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
        const float s[6] = {0.8f, 0.9f, 0.75f, 0.75f, 1.0f, 0.55f};
        for (int i = 0; i < 6; ++i)
            AddQuad(c[f[i][0]], c[f[i][1]], c[f[i][2]], c[f[i][3]], s[i] * fShade);
    }
    // A quad wound counter-clockwise as seen from its front.
    void AddQuad(const NiVec3& a, const NiVec3& b, const NiVec3& c, const NiVec3& d, float fShade = 1.0f)
    {
        const uint16_t n = static_cast<uint16_t>(m_kPoints.size());
        for (const NiVec3& v : {a, b, c, d})
            m_kPoints.push_back(v);
        m_kUv.insert(m_kUv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        m_kShade.insert(m_kShade.end(), 4, fShade);
        m_kTriangles.insert(m_kTriangles.end(),
                            {n, uint16_t(n + 1), uint16_t(n + 2), n, uint16_t(n + 2), uint16_t(n + 3)});
    }
    // A cylinder along x (a wheel) with the given facets.
    void AddWheel(float fRadius, float fWidth, int iFacets)
    {
        const float h = fWidth * 0.5f;
        for (int i = 0; i < iFacets; ++i) {
            const float a0 = 2 * PI * i / iFacets, a1 = 2 * PI * (i + 1) / iFacets;
            const NiVec3 p0(0, std::cos(a0) * fRadius, std::sin(a0) * fRadius);
            const NiVec3 p1(0, std::cos(a1) * fRadius, std::sin(a1) * fRadius);
            AddQuad(NiVec3(-h, p0.y, p0.z), NiVec3(-h, p1.y, p1.z), NiVec3(h, p1.y, p1.z), NiVec3(h, p0.y, p0.z), 0.5f);
            // The two hubs, as fans of quads.
            AddQuad(NiVec3(h, 0, 0), NiVec3(h, p0.y, p0.z), NiVec3(h, p1.y, p1.z), NiVec3(h, 0, 0), 0.8f);
            AddQuad(NiVec3(-h, 0, 0), NiVec3(-h, p1.y, p1.z), NiVec3(-h, p0.y, p0.z), NiVec3(-h, 0, 0), 0.8f);
        }
    }

    // An unlit shape in the colour (times each face's shade), its texture named by file.
    NiTriShape* Make(const char* pcName, const char* pcTexture, float r = 1.0f, float g = 1.0f, float b = 1.0f) const
    {
        std::vector<NiRgba> kColours;
        for (float f : m_kShade)
            kColours.emplace_back(r * f, g * f, b * f, 1.0f);
        NiImage* pkImage = nullptr;
        if (pcTexture) {
            pkImage = new NiImage();
            pkImage->SetFileName(pcTexture);
        }
        NiRef<NiImage> spHeld = pkImage;
        return MakeUnlitShape(pcName, m_kPoints, m_kUv, kColours, m_kTriangles, pkImage);
    }

private:
    std::vector<NiVec3> m_kPoints;
    std::vector<NiVec2> m_kUv;
    std::vector<float> m_kShade;
    std::vector<uint16_t> m_kTriangles;
};

NiNode* Node(const char* pcName, const NiVec3& kAt = NiVec3())
{
    auto* pkNode = new NiNode();
    pkNode->AssignName(pcName);
    pkNode->m_localTranslate = kAt;
    return pkNode;
}

NiTriShape* BoxShape(const char* pcName, const Box& b, const char* pcTexture, float r = 1, float g = 1, float bl = 1)
{
    Shape kShape;
    kShape.AddBox(b);
    return kShape.Make(pcName, pcTexture, r, g, bl);
}

// The pilot skeleton with its body, seated: hips at the node's origin.
struct Bone {
    const char* pcName;
    const char* pcParent;
    NiVec3 kAt;  // relative to the parent
    Box kBody;   // in the bone's space
    bool bSuit;  // suit (class skin) or plain
};
const Bone BONES[] = {
    {"Bip01", nullptr, {0, 0, 0}, {{0, 0, 0}, {0, 0, 0}}, false},
    {"Bip01 Pelvis", "Bip01", {0, 0.05f, 0}, {{-0.16f, -0.05f, -0.12f}, {0.16f, 0.1f, 0.1f}}, true},
    {"Bip01 Spine", "Bip01 Pelvis", {0, 0.1f, -0.02f}, {{-0.18f, 0.0f, -0.1f}, {0.18f, 0.38f, 0.1f}}, true},
    {"Bip01 Neck", "Bip01 Spine", {0, 0.4f, 0}, {{-0.05f, 0.0f, -0.05f}, {0.05f, 0.06f, 0.05f}}, false},
    {"Bip01 Head", "Bip01 Neck", {0, 0.06f, 0.0f}, {{-0.1f, 0.0f, -0.1f}, {0.1f, 0.2f, 0.12f}}, false},
    {"Bip01 L UpperArm", "Bip01 Spine", {-0.22f, 0.32f, 0}, {{-0.06f, -0.06f, 0.0f}, {0.06f, 0.06f, 0.26f}}, true},
    {"Bip01 L Forearm", "Bip01 L UpperArm", {0, 0, 0.26f}, {{-0.05f, -0.05f, 0.0f}, {0.05f, 0.05f, 0.24f}}, true},
    {"Bip01 R UpperArm", "Bip01 Spine", {0.22f, 0.32f, 0}, {{-0.06f, -0.06f, 0.0f}, {0.06f, 0.06f, 0.26f}}, true},
    {"Bip01 R Forearm", "Bip01 R UpperArm", {0, 0, 0.26f}, {{-0.05f, -0.05f, 0.0f}, {0.05f, 0.05f, 0.24f}}, true},
    {"Bip01 L Thigh", "Bip01 Pelvis", {-0.1f, 0, 0.05f}, {{-0.07f, -0.07f, 0.0f}, {0.07f, 0.07f, 0.42f}}, true},
    {"Bip01 L Calf", "Bip01 L Thigh", {0, 0, 0.42f}, {{-0.06f, -0.06f, 0.0f}, {0.06f, 0.06f, 0.4f}}, true},
    {"Bip01 R Thigh", "Bip01 Pelvis", {0.1f, 0, 0.05f}, {{-0.07f, -0.07f, 0.0f}, {0.07f, 0.07f, 0.42f}}, true},
    {"Bip01 R Calf", "Bip01 R Thigh", {0, 0, 0.42f}, {{-0.06f, -0.06f, 0.0f}, {0.06f, 0.06f, 0.4f}}, true},
};

// The pilot: "parent" with the skeleton, the helmet and the biped helper nodes.
NiNode* BuildPilot(int iClass, int iResolution, const TextureNames& kNames)
{
    NiNode* pkPilot = Node("parent");
    std::vector<NiNode*> kBones;
    for (const Bone& b : BONES) {
        NiNode* pkBone = Node(b.pcName, b.kAt);
        NiNode* pkParent = pkPilot;
        for (size_t i = 0; i < kBones.size(); ++i) {
            if (b.pcParent && std::strcmp(BONES[i].pcName, b.pcParent) == 0)
                pkParent = kBones[i];
        }
        if (b.kBody.hi.x > b.kBody.lo.x) {
            pkBone->InsertChild(BoxShape(b.bSuit ? "suit" : "skin", b.kBody,
                                         b.bSuit ? kNames.ppcClassSkins[iClass] : kNames.ppcPilotSkins[iClass]));
        }
        pkParent->InsertChild(pkBone);
        kBones.push_back(pkBone);
    }
    // The helmet on the head, more facets at higher resolutions.
    NiNode* pkHead = kBones[4];
    NiNode* pkHelmet = Node("casque", NiVec3(0, 0.1f, 0.01f));
    Shape kHelmet;
    const int iSides = 6 + 4 * iResolution;
    for (int i = 0; i < iSides; ++i) {
        const float a0 = 2 * PI * i / iSides, a1 = 2 * PI * (i + 1) / iSides;
        const float r = 0.15f;
        const NiVec3 p0(std::cos(a0) * r, -0.12f, std::sin(a0) * r), p1(std::cos(a1) * r, -0.12f, std::sin(a1) * r);
        const NiVec3 q0(std::cos(a0) * r * 0.8f, 0.1f, std::sin(a0) * r * 0.8f);
        const NiVec3 q1(std::cos(a1) * r * 0.8f, 0.1f, std::sin(a1) * r * 0.8f);
        kHelmet.AddQuad(p0, q0, q1, p1, 0.9f);
        kHelmet.AddQuad(q0, NiVec3(0, 0.16f, 0), NiVec3(0, 0.16f, 0), q1, 1.0f);
    }
    pkHelmet->InsertChild(kHelmet.Make("helmet shell", kNames.ppcPilotSkins[iClass]));
    NiNode* pkReflect = Node("reflect casque");
    pkReflect->InsertChild(BoxShape("visor", {{-0.1f, -0.05f, 0.12f}, {0.1f, 0.04f, 0.16f}}, nullptr, 0.2f, 0.25f, 0.3f));
    pkHelmet->InsertChild(pkReflect);
    pkHead->InsertChild(pkHelmet);
    NiNode* pkBiped = Node("Biped Object");
    pkBiped->InsertChild(Node("Biped Object"));
    pkPilot->InsertChild(pkBiped);
    pkPilot->InsertChild(Node("Bip01 Footsteps"));
    return pkPilot;
}

NiNode* ReflectionLight(const char* pcName, const NiVec3& kAt)
{
    NiNode* pkLight = Node(pcName, kAt);
    auto* pkEffect = new NiTextureEffect();
    SampleCanvas kMap(16, 16);
    kMap.VerticalGradient(SampleRgb(1, 1, 1), SampleRgb(0.3f, 0.35f, 0.45f));
    auto* pkImage = new NiImage();
    pkImage->SetRawData(kMap.ToRaw(false));
    pkImage->SetSize(16, 16);
    pkEffect->SetImage(pkImage);
    pkLight->InsertChild(pkEffect);
    return pkLight;
}

// The kart body under "Scene Root"; bWithPilot adds the pilot.
NiRef<NiNode> BuildKart(int iClass, int iResolution, bool bWithPilot, const TextureNames& kNames)
{
    iClass = std::clamp(iClass, 0, 2);
    iResolution = std::clamp(iResolution, 0, 2);
    const float fScale = iClass == 2 ? 1.12f : (iClass == 1 ? 1.05f : 1.0f);
    NiRef<NiNode> spTop = Node("kart model");
    NiNode* pkRoot = Node("Scene Root");
    spTop->InsertChild(pkRoot);

    NiNode* pkChassis = Node("chassis", NiVec3(0, 0.26f, 0));
    const float w = 0.45f * fScale, l = 0.85f * fScale;
    pkChassis->InsertChild(BoxShape("frame", {{-w, -0.08f, -l}, {w, -0.04f, l}}, kNames.ppcClassSkins[iClass]));
    pkChassis->InsertChild(BoxShape("nose", {{-0.4f * fScale, -0.1f, l - 0.05f}, {0.4f * fScale, 0.12f, l + 0.15f}},
                                    kNames.ppcClassSkins[iClass]));
    for (float x : {-1.0f, 1.0f}) {
        pkChassis->InsertChild(BoxShape(x < 0 ? "pod left" : "pod right",
                                        {{x < 0 ? -w - 0.12f : w - 0.02f, -0.08f, -0.3f},
                                         {x < 0 ? -w + 0.02f : w + 0.12f, 0.08f + (iClass == 2 ? 0.08f : 0.0f), 0.35f}},
                                        kNames.ppcClassSkins[iClass]));
    }
    pkChassis->InsertChild(BoxShape("seat", {{-0.2f, -0.04f, -0.35f}, {0.2f, 0.3f, -0.05f}}, kNames.pcSeat));
    pkChassis->InsertChild(BoxShape("plate tens", {{-0.18f, 0.0f, l + 0.15f}, {0.0f, 0.14f, l + 0.17f}}, kNames.pcTens));
    pkChassis->InsertChild(BoxShape("plate units", {{0.0f, 0.0f, l + 0.15f}, {0.18f, 0.14f, l + 0.17f}}, kNames.pcUnits));
    NiNode* pkChrome = Node("reflect chassis");
    pkChrome->InsertChild(BoxShape("engine", {{0.1f, -0.04f, -0.55f}, {0.38f, 0.22f, -0.3f}}, nullptr, 0.6f, 0.6f, 0.62f));
    pkChrome->InsertChild(BoxShape("bumper", {{-w, -0.06f, -l - 0.1f}, {w, 0.04f, -l}}, nullptr, 0.7f, 0.7f, 0.72f));
    pkChassis->InsertChild(pkChrome);
    NiNode* pkMuffler = Node("muffler");
    pkMuffler->InsertChild(BoxShape("pipe", {{0.38f, 0.05f, -0.75f}, {0.5f, 0.15f, -0.35f}}, nullptr, 0.5f, 0.5f, 0.5f));
    pkChassis->InsertChild(pkMuffler);
    pkRoot->InsertChild(pkChassis);

    if (bWithPilot) {
        NiNode* pkPilot = BuildPilot(iClass, iResolution, kNames);
        pkPilot->m_localTranslate = NiVec3(0, 0.34f, -0.22f);
        pkRoot->InsertChild(pkPilot);
    }

    const NiVec3 akWheels[4] = {{-0.55f * fScale, 0.14f, 0.5f * fScale},
                                {0.55f * fScale, 0.14f, 0.5f * fScale},
                                {-0.6f * fScale, 0.14f, -0.55f * fScale},
                                {0.6f * fScale, 0.14f, -0.55f * fScale}};
    const int iFacets = 8 + 6 * iResolution;
    for (int e = 0; e < 4; ++e) {
        char acName[sizeof("roue0-2147483648")];  // any int fits
        std::snprintf(acName, sizeof(acName), "roue0%d", e + 1);
        NiNode* pkWheel = Node(acName, akWheels[e]);
        Shape kTyre;
        kTyre.AddWheel(e < 2 ? 0.13f : 0.14f, e < 2 ? 0.14f : 0.2f, iFacets);
        pkWheel->InsertChild(kTyre.Make("tyre", nullptr, 0.25f, 0.25f, 0.27f));
        pkWheel->InsertChild(BoxShape("rim", {{-0.02f, -0.06f, -0.06f}, {0.02f, 0.06f, 0.06f}}, nullptr, 0.8f, 0.8f, 0.8f));
        pkRoot->InsertChild(pkWheel);
    }
    NiNode* pkSteering = Node("volant", NiVec3(0, 0.52f, 0.28f));
    Shape kRing;
    for (int i = 0; i < 8; ++i) {
        const float a0 = 2 * PI * i / 8, a1 = 2 * PI * (i + 1) / 8, r = 0.14f;
        kRing.AddBox({{std::min(std::cos(a0), std::cos(a1)) * r - 0.01f, std::min(std::sin(a0), std::sin(a1)) * r - 0.01f,
                       -0.01f},
                      {std::max(std::cos(a0), std::cos(a1)) * r + 0.01f, std::max(std::sin(a0), std::sin(a1)) * r + 0.01f,
                       0.01f}},
                     0.3f);
    }
    pkSteering->InsertChild(kRing.Make("wheel rim", nullptr, 0.3f, 0.3f, 0.3f));
    pkRoot->InsertChild(pkSteering);

    // Collision: the box sets the body's size, the volume its shape.
    NiNode* pkBox = Node("kartboundbox", NiVec3(0, 0.26f, 0));
    pkBox->InsertChild(BoxShape("bound box", {{-0.6f * fScale, -0.16f, -0.95f * fScale}, {0.6f * fScale, 0.45f, 0.95f * fScale}},
                                nullptr));
    pkRoot->InsertChild(pkBox);
    NiNode* pkVolume = Node("kartvolume", NiVec3(0, 0.26f, 0));
    pkVolume->InsertChild(BoxShape("volume", {{-0.5f * fScale, -0.12f, -0.9f * fScale}, {0.5f * fScale, 0.35f, 0.9f * fScale}},
                                   nullptr));
    pkRoot->InsertChild(pkVolume);
    // Collision shapes only: never drawn.
    pkBox->GetChildAt(0)->SetAppCulledFlag(true);
    pkVolume->GetChildAt(0)->SetAppCulledFlag(true);
    pkRoot->InsertChild(ReflectionLight("Direct01", NiVec3(2, 3, 2)));
    pkRoot->InsertChild(ReflectionLight("Direct02", NiVec3(-2, 3, -1)));
    spTop->InsertChild(Node("Camera01", NiVec3(0, 1.5f, -3.0f)));
    spTop->InsertChild(Node("Camera01.Target", NiVec3(0, 0.5f, 0)));
    spTop->UpdateSubtree(0.0f);
    return spTop;
}

// ---------------------------------------------------------------- textures

SampleCanvas KartSkin(const SkinColour& c, int iClass)
{
    SampleCanvas k(64, 64, SampleRgb(c.r, c.g, c.b));
    k.Noise(static_cast<uint32_t>(iClass * 17 + static_cast<int>(c.r * 100)), 0.1f, 8);
    const SampleColour kStripe = SampleRgb(1.0f - c.r * 0.7f, 1.0f - c.g * 0.7f, 1.0f - c.b * 0.7f);
    k.FillRect(0, 26, 64, 32, kStripe);
    if (iClass == 2)
        k.FillRect(0, 40, 64, 44, kStripe);
    return k;
}

SampleCanvas PilotSkin(const SkinColour& c)
{
    SampleCanvas k(64, 64, SampleRgb(c.r, c.g, c.b));
    k.FillRect(0, 36, 64, 48, SampleRgb(0.95f, 0.8f, 0.65f));  // the face strip
    k.FillRect(0, 40, 64, 44, SampleRgb(0.1f, 0.1f, 0.15f));   // the visor line
    return k;
}

// ---------------------------------------------------------------- animations

// A pose: rotation angles of the spine (turn), head (turn), arms (lift) and legs (lift).
struct Pose {
    float spine = 0, head = 0, armL = 0, armR = 0, legs = 0, lean = 0;
};

Pose PoseFor(const std::string& kState, float t /* 0..1 */)
{
    Pose p;
    const float w = std::sin(PI * t);  // in and out
    if (kState == "tourne_gauche") {
        p.spine = -0.25f * t;
        p.head = -0.35f * t;
        p.armL = -0.3f * t;
        p.armR = 0.3f * t;
    } else if (kState == "tourne_droite") {
        p.spine = 0.25f * t;
        p.head = 0.35f * t;
        p.armL = 0.3f * t;
        p.armR = -0.3f * t;
    } else if (kState.rfind("breaking_level", 0) == 0) {
        const float n = static_cast<float>(kState.back() - '0');
        p.legs = 0.06f * n;
        p.lean = -0.04f * n;
    } else if (kState.rfind("gazing_level", 0) == 0) {
        const float n = static_cast<float>(kState.back() - '0');
        p.legs = -0.05f * n;
        p.lean = 0.03f * n;
    } else if (kState == "idle" || kState == "vibration") {
        p.lean = 0.03f * std::sin(2 * PI * 3 * t);
    } else if (kState == "col_avant") {
        p.lean = 0.5f * w;
    } else if (kState == "col_arriere") {
        p.lean = -0.4f * w;
    } else if (kState == "col_cote_droit") {
        p.spine = 0.4f * w;
    } else if (kState == "col_cote_gauche") {
        p.spine = -0.4f * w;
    } else if (kState == "insulte") {
        p.armR = -1.6f * w;
        p.head = 0.4f * w;
    } else if (kState == "first_place" || kState == "second_place" || kState == "third_place") {
        p.armL = p.armR = -2.0f * w;
    } else {
        // Every other event: a nod and a shrug, each state a little different.
        float h = 0.0f;
        for (char c : kState)
            h = std::fmod(h * 1.7f + c, 7.0f);
        p.head = 0.3f * w * std::sin(h);
        p.lean = 0.2f * w * std::cos(h);
        p.armL = -0.4f * w * (h / 7.0f);
    }
    return p;
}

NiQuat BoneRotation(const std::string& kBone, const Pose& p)
{
    NiQuat q(1, 0, 0, 0);
    if (kBone == "Bip01 Spine") {
        NiQuat a, b;
        a.FromAngleAxis(p.spine, NiVec3(0, 1, 0));
        b.FromAngleAxis(p.lean, NiVec3(1, 0, 0));
        q = a * b;
    } else if (kBone == "Bip01 Head") {
        q.FromAngleAxis(p.head, NiVec3(0, 1, 0));
    } else if (kBone == "Bip01 L UpperArm") {
        q.FromAngleAxis(p.armL, NiVec3(1, 0, 0));
    } else if (kBone == "Bip01 R UpperArm") {
        q.FromAngleAxis(p.armR, NiVec3(1, 0, 0));
    } else if (kBone == "Bip01 L Thigh" || kBone == "Bip01 R Thigh") {
        q.FromAngleAxis(p.legs, NiVec3(1, 0, 0));
    }
    return q;
}

// One keyframe file: a controller per bone in the skeleton's order.
bool WriteAnimation(const std::string& kFile, const std::string& kState, float fLength, std::string& kError)
{
    const std::vector<std::string> kBones = PilotBoneNames();
    NiRef<NiSequenceStreamHelper> spHelper = new NiSequenceStreamHelper();
    constexpr int KEYS = 5;
    // The helper's lists take new entries at their front: the bones go in backwards.
    for (size_t i = kBones.size(); i-- > 0;) {
        auto** ppkKeys = new NiRotKey*[KEYS];
        for (int k = 0; k < KEYS; ++k) {
            const float t = static_cast<float>(k) / (KEYS - 1);
            ppkKeys[k] = new NiLinRotKey(t * fLength, BoneRotation(kBones[i], PoseFor(kState, t)));
        }
        auto* pkController = new NiKeyframeController();
        pkController->SetRotationKeys(ppkKeys, KEYS, NiAnimationKey::KEY_LINEAR, true);
        pkController->AttachToTarget(spHelper);
        spHelper->AddExtraData(new NiStringExtraData(kBones[i].c_str()));
    }
    return WriteSceneIfChanged(spHelper, kFile, kError);
}

}  // namespace

std::vector<std::string> PilotBoneNames()
{
    // Depth first: each bone, then its children in the order they were added.
    std::vector<std::string> kOut;
    std::function<void(const char*)> Visit = [&](const char* pcParent) {
        for (const Bone& b : BONES) {
            if ((pcParent == nullptr) != (b.pcParent == nullptr))
                continue;
            if (pcParent && std::strcmp(b.pcParent, pcParent) != 0)
                continue;
            kOut.push_back(b.pcName);
            Visit(b.pcName);
        }
    };
    Visit(nullptr);
    return kOut;
}

NiRef<NiNode> BuildKartModel(int iClass, int iResolution)
{
    return BuildKart(iClass, iResolution, true, RACE_TEXTURES);
}

NiRef<NiNode> BuildMenuKartModel(int iClass)
{
    NiRef<NiNode> spModel = BuildKart(iClass, 2, false, MENU_TEXTURES);
    return spModel;
}

NiRef<NiNode> BuildMenuPilotModel()
{
    NiRef<NiNode> spTop = Node("pilot model");
    NiNode* pkPilot = BuildPilot(0, 2, MENU_TEXTURES);
    spTop->InsertChild(pkPilot);
    spTop->InsertChild(ReflectionLight("Direct01", NiVec3(2, 3, 2)));
    spTop->UpdateSubtree(0.0f);
    return spTop;
}

bool WriteSampleKarts(const std::string& kFolder, std::string& kError)
{
    const std::string f = kFolder + "/";
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            NiRef<NiNode> spModel = BuildKartModel(c, r);
            const std::string kFile = f + "ckart_" + CLASS_WORDS[c] + "cc_" + RESOLUTION_WORDS[r] + ".nif";
            if (!WriteSceneIfChanged(spModel, kFile, kError))
                return false;
        }
        NiRef<NiNode> spMenu = BuildMenuKartModel(c);
        if (!WriteSceneIfChanged(spMenu, f + "kh_" + CLASS_WORDS[c] + "cc_menu.nif", kError))
            return false;
    }
    NiRef<NiNode> spPilot = BuildMenuPilotModel();
    if (!WriteSceneIfChanged(spPilot, f + "ph_100cc_menu1.NIF", kError))
        return false;

    auto Tga = [&](const std::string& kName, const SampleCanvas& kCanvas) {
        if (WriteSampleTga(f + kName, kCanvas))
            return true;
        kError = f + kName + ": cannot be written";
        return false;
    };
    for (const SkinColour& c : SKIN_COLOURS) {
        if (!Tga(std::string("k_skin_100_") + c.pcWord + ".tga", KartSkin(c, 0)) ||
            !Tga(std::string("k_skin_125_") + c.pcWord + ".tga", KartSkin(c, 1)) ||
            !Tga(std::string("k_skin_250_") + c.pcWord250 + ".tga", KartSkin(c, 2)) ||
            !Tga(std::string("p_skin_pilote_") + c.pcWord + ".tga", PilotSkin(c)) ||
            !Tga(std::string("p_skin_pilote_") + c.pcWord250 + ".tga", PilotSkin(c)))
            return false;
    }
    for (int d = 0; d < 10; ++d) {
        SampleCanvas k(32, 32, SampleRgb(0.97f, 0.97f, 0.97f));
        k.FillRect(0, 0, 32, 2, SampleRgb(0.1f, 0.1f, 0.1f));
        k.FillRect(0, 30, 32, 32, SampleRgb(0.1f, 0.1f, 0.1f));
        k.Digit(d, 9, 5, 23, 27, SampleRgb(0.05f, 0.05f, 0.05f));
        if (!Tga(KartDigitTextureFile(d), k))
            return false;
    }
    for (int c = 0; c < 3; ++c) {
        SampleCanvas k(32, 32, SampleRgb(0, 0, 0, 0.8f));
        k.RadialAlpha(0.6f + 0.2f * c);
        if (!Tga(std::string("k_SHADOW_") + CLASS_WORDS[c] + "cc.tga", k))
            return false;
    }
    return true;
}

namespace {

struct AnimationFile {
    std::string m_kName;   // file name without folder
    std::string m_kState;  // the table's state name
    float m_fLength;       // seconds
};

// Every row of the animation table of each class and resolution, each file once (the
// pedal files are shared by all).
std::vector<AnimationFile> AnimationTable()
{
    std::vector<AnimationFile> kFiles;
    KartAnimationManager kTable;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            kTable.LoadTable(c, r);
            for (const auto* pkList : {&kTable.GetMainList(), &kTable.GetPedalList()}) {
                for (const auto& spEntry : *pkList) {
                    const std::string& kPath = spEntry->m_kSequenceFile;
                    const std::string kName = kPath.substr(kPath.find_last_of("/\\") + 1);
                    const bool bKnown = std::any_of(kFiles.begin(), kFiles.end(),
                                                    [&](const AnimationFile& k) { return k.m_kName == kName; });
                    if (!bKnown)
                        kFiles.push_back({kName, spEntry->m_kStateName, spEntry->m_fLength});
                }
            }
        }
    }
    return kFiles;
}

}  // namespace

std::vector<std::string> PilotAnimationFiles()
{
    std::vector<std::string> kNames;
    for (const AnimationFile& k : AnimationTable())
        kNames.push_back(k.m_kName);
    return kNames;
}

bool WritePilotAnimations(const std::string& kFolder, std::string& kError)
{
    for (const AnimationFile& k : AnimationTable()) {
        if (!WriteAnimation(kFolder + "/" + k.m_kName, k.m_kState, k.m_fLength, kError))
            return false;
    }
    return true;
}
