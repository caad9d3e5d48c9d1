// Registration of the engine_animation classes.
#include "engine/animation/NiAnimationRegistration.h"

#include "engine/animation/NiAlphaController.h"
#include "engine/animation/NiAnimBlender.h"
#include "engine/animation/NiColorData.h"
#include "engine/animation/NiColorKey.h"
#include "engine/animation/NiFlipController.h"
#include "engine/animation/NiFloatController.h"
#include "engine/animation/NiFloatData.h"
#include "engine/animation/NiFloatKey.h"
#include "engine/animation/NiForce.h"
#include "engine/animation/NiGravity.h"
#include "engine/animation/NiIKCCDSolver.h"
#include "engine/animation/NiIKController.h"
#include "engine/animation/NiIKGoal.h"
#include "engine/animation/NiIKJtSolver.h"
#include "engine/animation/NiIKMaster.h"
#include "engine/animation/NiIKSolver.h"
#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiKeyframeData.h"
#include "engine/animation/NiKeyframeManager.h"
#include "engine/animation/NiLightColorController.h"
#include "engine/animation/NiLookAtController.h"
#include "engine/animation/NiMaterialColorController.h"
#include "engine/animation/NiMorphController.h"
#include "engine/animation/NiMorphData.h"
#include "engine/animation/NiMorpherController.h"
#include "engine/animation/NiParticleBomb.h"
#include "engine/animation/NiParticleSystemController.h"
#include "engine/animation/NiPathController.h"
#include "engine/animation/NiPlanarCollider.h"
#include "engine/animation/NiPosData.h"
#include "engine/animation/NiPosKey.h"
#include "engine/animation/NiRollController.h"
#include "engine/animation/NiRotKey.h"
#include "engine/animation/NiSequenceStreamHelper.h"
#include "engine/animation/NiSphericalCollider.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/animation/NiVisController.h"
#include "engine/animation/NiVisData.h"
#include "engine/core/NiCoreRegistration.h"

void NiRegisterAnimationClasses() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;

    // The base classes come from the core library.
    NiRegisterCoreClasses();

    // Key operation tables, before any stream is read.
    NiPosKeyTable::InstallAll();
    NiRotKeyTable::InstallAll();
    NiFloatKeyTable::InstallAll();
    NiColorKeyTable::InstallAll();

    // Data objects.
    NiPosData::RegisterLoader();
    NiFloatData::RegisterLoader();
    NiColorData::RegisterLoader();
    NiKeyframeData::RegisterLoader();
    NiVisData::RegisterLoader();
    NiTextKeyExtraData::RegisterLoader();
    NiMorphData::RegisterLoader();

    // Controllers.
    NiKeyframeController::RegisterLoader();
    NiPathController::RegisterLoader();
    NiFloatController::RegisterLoader();
    NiAlphaController::RegisterLoader();
    NiRollController::RegisterLoader();
    NiVisController::RegisterLoader();
    NiFlipController::RegisterLoader();
    NiLightColorController::RegisterLoader();
    NiMaterialColorController::RegisterLoader();
    NiLookAtController::RegisterLoader();
    NiAnimBlender::RegisterLoader();

    // Inverse kinematics.
    NiIKGoal::RegisterLoader();
    NiIKMaster::RegisterLoader();
    NiIKSolver::RegisterLoader();
    NiIKCCDSolver::RegisterLoader();
    NiIKJtSolver::RegisterLoader();
    NiIKController::RegisterLoader();

    // Morphing (the older record converts to the newer controller).
    NiMorpherController::RegisterLoader();
    NiMorphController::RegisterLoader();

    // Particle systems: forces, colliders and the emitter.
    NiForce::RegisterLoader();
    NiGravity::RegisterLoader();
    NiParticleBomb::RegisterLoader();
    NiSphericalCollider::RegisterLoader();
    NiPlanarCollider::RegisterLoader();
    NiParticleSystemController::RegisterLoader();

    // Keyframe sequences.
    NiSequenceStreamHelper::RegisterLoader();
    NiKeyframeManager::RegisterLoader();
}
