// Registration of the engine_core classes.
#include "engine/core/NiCoreRegistration.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiBSPNode.h"
#include "engine/core/NiBillboardNode.h"
#include "engine/core/NiBone.h"
#include "engine/core/NiCollisionSwitch.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiFltAnimationNode.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiLODNode.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiObjectNET.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiProcessor.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiRenderStateRegistration.h"
#include "engine/core/NiSortAdjustNode.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStringExtraData.h"
#include "engine/core/NiSwitchNode.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiTimeController.h"

void NiRegisterCoreClasses() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;

    // The batch transforms are chosen here, at class registration, rather than by a static
    // initialiser: the linker may drop an initialiser of a static library, and it would run
    // before the debug output is ready. Until this runs the plain routines serve, and both
    // families give the same results, so the choice changes nothing that callers see.
    NiSelectBatchTransforms();

    // Every engine_core class adds its RegisterLoader call here, bases before the classes
    // derived from them (abstract classes included).
    NiObject::RegisterLoader();
    NiObjectNET::RegisterLoader();
    NiExtraData::RegisterLoader();
    NiStringExtraData::RegisterLoader();
    NiTimeController::RegisterLoader();
    NiProperty::RegisterLoader();
    NiRegisterRenderStateProperties();
    NiMaterialProperty::RegisterLoader();
    NiProperty::RegisterDefault(NiProperty::MATERIAL, &NiMaterialProperty::GetDefaultProperty);
    NiTextureProperty::RegisterLoader();
    NiProperty::RegisterDefault(NiProperty::TEXTURE, &NiTextureProperty::GetDefaultProperty);
    NiTextureModeProperty::RegisterLoader();
    NiProperty::RegisterDefault(NiProperty::TEXTURE_MODE, &NiTextureModeProperty::GetDefaultProperty);
    NiMultiTextureProperty::RegisterLoader();
    NiProperty::RegisterDefault(NiProperty::MULTI_TEXTURE, &NiMultiTextureProperty::GetDefaultProperty);
    NiAVObject::RegisterLoader();
    NiNode::RegisterLoader();
    NiSwitchNode::RegisterLoader();
    NiFltAnimationNode::RegisterLoader();
    NiLODNode::RegisterLoader();
    NiBillboardNode::RegisterLoader();
    NiBSPNode::RegisterLoader();
    NiBone::RegisterLoader();
    NiCollisionSwitch::RegisterLoader();
    NiSortAdjustNode::RegisterLoader();
    NiDynamicEffect::RegisterLoader();
    NiLight::RegisterLoader();
    NiAmbientLight::RegisterLoader();
    NiDirectionalLight::RegisterLoader();
    NiPointLight::RegisterLoader();
    NiSpotLight::RegisterLoader();
    NiTextureEffect::RegisterLoader();
    NiRawImageData::RegisterLoader();
    NiImage::RegisterLoader();
}
