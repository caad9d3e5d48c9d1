// Seeds of the scene-file fuzz target for the animation periphery.
#include "tools/fuzz/AnimationSeedWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/animation/NiAnimBlender.h"
#include "engine/animation/NiColorData.h"
#include "engine/animation/NiGravity.h"
#include "engine/animation/NiIKCCDSolver.h"
#include "engine/animation/NiIKController.h"
#include "engine/animation/NiIKGoal.h"
#include "engine/animation/NiIKJtSolver.h"
#include "engine/animation/NiIKMaster.h"
#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiMorphData.h"
#include "engine/animation/NiMorpherController.h"
#include "engine/animation/NiParticleBomb.h"
#include "engine/animation/NiParticleSystemController.h"
#include "engine/animation/NiPlanarCollider.h"
#include "engine/animation/NiSphericalCollider.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiParticles.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"

namespace {

bool WriteBytes(const std::string& kPath, const std::vector<uint8_t>& kBytes) {
    FILE* pkFile = std::fopen(kPath.c_str(), "wb");
    if (!pkFile) return false;
    const bool bOk = std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile) == kBytes.size();
    return std::fclose(pkFile) == 0 && bOk;
}

bool WriteScene(const std::string& kPath, NiObject* pkRoot) {
    NiRef<NiObject> spRoot = pkRoot;
    NiStream kStream;
    kStream.AddTopLevelObject(pkRoot);
    std::vector<uint8_t> kBytes;
    return kStream.SaveToMemory(kBytes) && WriteBytes(kPath, kBytes);
}

// Little-endian record bytes for the forms the engine reads but never writes.
struct Bytes {
    std::vector<uint8_t> k;
    Bytes& U8(uint8_t u) { k.push_back(u); return *this; }
    Bytes& U16(uint16_t u) { return U8(u & 0xFF).U8(u >> 8); }
    Bytes& U32(uint32_t u) { return U16(u & 0xFFFF).U16(u >> 16); }
    Bytes& F32(float f) { uint32_t u; std::memcpy(&u, &f, 4); return U32(u); }
    Bytes& Line(const char* pc) { while (*pc) U8(static_cast<uint8_t>(*pc++)); return U8(10); }
    Bytes& Str(const char* pc) { U32(static_cast<uint32_t>(std::strlen(pc))); while (*pc) U8(static_cast<uint8_t>(*pc++)); return *this; }
    Bytes& Header(const char* pcVersion) {
        std::string kLine = std::string("Nimbusware File Format, Version ") + pcVersion;
        return Line(kLine.c_str()).Line(std::string(47, 'a').c_str()).Line(std::string(23, 'b').c_str())
            .Line(std::string(19, 'c').c_str());
    }
    // Controller part: own id, next id, flags, frequency, phase, key times, target id.
    Bytes& Controller(const char* pcClass, uint32_t uiId, uint16_t usFlags) {
        return Str("Top Level Object").Str(pcClass).U32(uiId).U32(0).U16(usFlags).F32(1).F32(0)
            .F32(0).F32(2).U32(0);
    }
};

NiTriShape* Triangle() {
    auto* pkVertex = NiAllocArray<NiVec3>(3);
    pkVertex[1] = NiVec3(1, 0, 0);
    pkVertex[2] = NiVec3(0, 1, 0);
    auto* pusList = NiAllocArray<uint16_t>(3);
    pusList[1] = 1;
    pusList[2] = 2;
    return new NiTriShape(new NiTriShapeData(3, pkVertex, NiAllocArray<NiVec3>(3), nullptr, nullptr, 1, pusList));
}

NiNode* ParticleScene() {
    auto* pkRoot = new NiNode;
    auto* pkParticles = new NiParticles(8, NiAllocArray<NiVec3>(8), nullptr, NiAllocArray<NiRgba>(8));
    pkRoot->InsertChild(pkParticles);
    auto* pkSystem = new NiParticleSystemController;
    pkSystem->SetKeyTimes(0.0f, 10.0f);
    pkSystem->m_fLifespan = 2.0f;
    pkSystem->SetCollisionAction(NiParticleSystemController::COLLIDE_DIE_AND_SPAWN);
    pkSystem->m_uiMaxGenerations = 2;
    pkSystem->AddForce(new NiGravity);
    pkSystem->AddForce(new NiParticleBomb);
    pkSystem->AddCollider(new NiSphericalCollider);
    pkSystem->AddCollider(new NiPlanarCollider);
    pkSystem->SetColorData(new NiColorData);
    pkSystem->AttachToTarget(pkParticles);

    // A node target with a template mesh, generation meshes and stored records.
    auto* pkHolder = new NiNode;
    pkRoot->InsertChild(pkHolder);
    auto* pkMeshes = new NiParticleSystemController;
    pkMeshes->SetMaxParticles(2);
    pkMeshes->SetTemplateMesh(new NiNode);
    pkMeshes->SetMeshCount(1);
    pkMeshes->SetGenerationMesh(0, new NiNode);
    pkMeshes->SetStoredRecords(std::vector<NiParticleRecord>(2));
    pkMeshes->AttachToTarget(pkHolder);
    return pkRoot;
}

// A particle system whose template mesh carries a particle system of its own, and so on
// for the given number of levels: the outer pool holds 200 particles, each inner one
// 65535, and every system fills its pool at once. Each outer particle copies the mesh with
// its inner system and that system's pool.
NiNode* NestedParticleScene(uint32_t uiLevels) {
    NiNode* pkMesh = nullptr;
    for (uint32_t uiLevel = uiLevels; uiLevel-- > 0;) {
        auto* pkNode = new NiNode;
        auto* pkSystem = new NiParticleSystemController;
        pkSystem->SetKeyTimes(0.0f, 10.0f);
        pkSystem->SetMaxParticles(uiLevel == 0 ? 200 : 65535);
        pkSystem->m_fBirthRate = 1.0e5f;
        pkSystem->m_fLifespan = 100.0f;
        pkSystem->SetTemplateMesh(pkMesh);
        pkSystem->AttachToTarget(pkNode);
        pkMesh = pkNode;
    }
    auto* pkRoot = new NiNode;
    pkRoot->InsertChild(pkMesh);
    return pkRoot;
}

// A pre-run of 500 s filling a pool of 2000 with copies of a template mesh, every particle
// dying within a step: each step copies the mesh 2000 times and takes 2000 holders out of
// a node of 2000 children.
NiNode* PreRunWithTemplateScene() {
    auto* pkRoot = new NiNode;
    auto* pkTarget = new NiNode;
    pkRoot->InsertChild(pkTarget);
    auto* pkSystem = new NiParticleSystemController;
    pkSystem->SetKeyTimes(0.0f, 10.0f);
    pkSystem->SetMaxParticles(2000);
    pkSystem->m_fPreRunTime = 500.0f;
    pkSystem->m_fBirthRate = 1.0e5f;
    pkSystem->m_fLifespan = 0.5f;
    pkSystem->SetTemplateMesh(Triangle());
    pkSystem->AttachToTarget(pkTarget);
    return pkRoot;
}

NiObject* MorphScene() {
    NiTriShape* pkShape = Triangle();
    auto* pkData = new NiMorphData;
    pkData->ReplaceTargets(2, 3);
    pkData->SetRelative(true);
    NiFloatKey** ppkKeys = new NiFloatKey*[2]{new NiLinFloatKey(0, 0), new NiLinFloatKey(1, 1)};
    pkData->GetTarget(1)->m_kKeys.Replace(ppkKeys, 2, NiAnimationKey::KEY_LINEAR);
    auto* pkMorpher = new NiMorpherController;
    pkMorpher->SetData(pkData);
    pkMorpher->AttachToTarget(pkShape);
    return pkShape;
}

NiNode* ArmScene(NiIKSolver* pkSolver) {
    auto* pkWorld = new NiNode;
    auto* pkGoalNode = new NiNode;
    pkWorld->InsertChild(pkGoalNode);
    NiRef<NiIKMaster> spMaster = new NiIKMaster(pkSolver);
    NiNode* pkParent = pkWorld;
    NiIKController* pkLast = nullptr;
    for (uint32_t i = 0; i < 3; ++i) {
        auto* pkNode = new NiNode;
        pkNode->m_localTranslate = NiVec3(i ? 1.0f : 0.0f, 0, 0);
        pkParent->InsertChild(pkNode);
        auto* pkJoint = new NiIKController;
        pkJoint->SetMaster(spMaster);
        pkJoint->m_uiChainIndex = i;
        pkJoint->m_ucLimitMask = 32;
        pkJoint->m_afUpper[5] = 1.0f;
        pkJoint->AttachToTarget(pkNode);
        if (i == 0) spMaster->SetRootController(pkJoint);
        pkParent = pkNode;
        pkLast = pkJoint;
    }
    auto* pkGoal = new NiIKGoal;
    pkGoal->SetGoalObject(pkGoalNode);
    pkGoal->SetEffector(pkLast);
    spMaster->AddGoal(pkGoal);
    return pkWorld;
}

NiNode* BlenderScene() {
    auto* pkRoot = new NiNode;
    auto* pkChild = new NiNode;
    auto* pkKeyframes = new NiKeyframeController;
    pkKeyframes->AttachToTarget(pkChild);
    pkRoot->InsertChild(pkChild);
    auto* pkBlender = new NiAnimBlender;
    pkBlender->SetShape(pkRoot, {pkChild}, {pkKeyframes}, 2);
    NiPosKey** ppkKeys = new NiPosKey*[1]{new NiLinPosKey(0, NiVec3(1, 2, 3))};
    pkBlender->PositionKeys(1, 0).Replace(ppkKeys, 1, NiAnimationKey::KEY_LINEAR);
    pkBlender->AddTextKey(0, 0.5f, "mark");
    pkBlender->AttachToTarget(pkRoot);
    return pkRoot;
}

// Blenders whose lists name their own holders and each other's, some more than once: the
// comparison's re-entry and repeated pairs.
NiNode* ListingBlendersScene() {
    auto* pkRoot = new NiNode;
    NiNode* apkChildren[2] = {new NiNode, new NiNode};
    for (NiNode* pkChild : apkChildren) {
        auto* pkKeyframes = new NiKeyframeController;
        pkKeyframes->AttachToTarget(pkChild);
        pkRoot->InsertChild(pkChild);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        NiNode* pkOther = apkChildren[1 - i];
        auto* pkBlender = new NiAnimBlender;
        pkBlender->SetShape(pkRoot, {pkRoot, apkChildren[i], pkOther, pkOther},
                            {nullptr, apkChildren[i]->FirstController(), pkOther->FirstController(),
                             pkOther->FirstController()},
                            1);
        pkBlender->AttachToTarget(apkChildren[i]);
    }
    return pkRoot;
}

}  // namespace

bool WriteAnimationSeeds(const std::string& kFolder) {
    bool bOk = WriteScene(kFolder + "/particles.nif", ParticleScene());
    bOk = WriteScene(kFolder + "/morpher.nif", MorphScene()) && bOk;
    bOk = WriteScene(kFolder + "/ik-ccd.nif", ArmScene(new NiIKCCDSolver)) && bOk;
    bOk = WriteScene(kFolder + "/ik-jacobian.nif", ArmScene(new NiIKJtSolver)) && bOk;
    bOk = WriteScene(kFolder + "/blender.nif", BlenderScene()) && bOk;
    bOk = WriteScene(kFolder + "/blenders-listing.nif", ListingBlendersScene()) && bOk;
    bOk = WriteScene(kFolder + "/particles-nested.nif", NestedParticleScene(2)) && bOk;
    bOk = WriteScene(kFolder + "/particles-nested-3.nif", NestedParticleScene(3)) && bOk;
    bOk = WriteScene(kFolder + "/particles-pre-run-template.nif", PreRunWithTemplateScene()) && bOk;

    // The older morph record: T = 2, V = 1, two target-index keys.
    Bytes kOld;
    kOld.Header("3.1").Controller("NiMorphController", 1, 0x21);
    kOld.U32(2).U32(1).U32(2).F32(0).F32(0).F32(0).F32(1).U32(1);
    kOld.F32(0).F32(0).F32(1).F32(1);
    kOld.F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).Str("End Of File");
    bOk = WriteBytes(kFolder + "/morph-older-record.nif", kOld.k) && bOk;

    // A morpher of a stream before 3.05: the morph inline, weights in percent.
    Bytes kInline;
    kInline.Header("3.0").Controller("NiMorpherController", 1, 12);
    kInline.U32(1).U32(1).U32(2).U32(2);
    kInline.F32(0).F32(0).F32(0).F32(0).F32(1).F32(100).F32(0).F32(0);
    kInline.F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).Str("End Of File");
    bOk = WriteBytes(kFolder + "/morpher-inline.nif", kInline.k) && bOk;
    return bOk;
}
