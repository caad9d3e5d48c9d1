// NiImage: creation through the factory, the image system's process-wide state, the
// record with shared file images, equality and debug lines.
#include "engine/core/NiImage.h"

#include <cstring>
#include <vector>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiImageFile.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiImage, NiObject)

namespace {

struct ImageSystem {
    NiImageFactory m_pfnFactory = nullptr;
    NiImagePrepareHook m_pfnPrepare = nullptr;
    uint32_t m_uiErrorCode = NI_IMAGE_OK;
    bool m_bMipmapDefault = false;
    bool m_bSecondDefault = false;
    uint32_t m_uiNextSerial = 1;
    std::vector<NiRender*> m_kRenderers;
    // Index of the renderer being offered an image; -1 when no offer is in progress.
    // Removals during an offer move it so that no renderer is skipped.
    int64_t m_iCursor = -1;
};

ImageSystem& System() {
    static ImageSystem s_kSystem;
    return s_kSystem;
}

// Scratch of one image record: how it names its pixels and the image it turned out to
// share with.
class NiImageLinkRecord : public NiLinkRecord {
public:
    bool m_bExternal = true;
    uint32_t m_uiRawLink = 0;
    NiImage* m_pkShared = nullptr;
};

}  // namespace

NiImage::NiImage() : m_uiSerial(System().m_uiNextSerial++) {}

NiImage::~NiImage() { delete[] m_pURL; }

void NiImage::SetFileName(const char* pcFileName) {
    char* pcCopy = nullptr;
    if (pcFileName) {
        std::size_t uiLength = std::strlen(pcFileName);
        pcCopy = new char[uiLength + 1];
        std::memcpy(pcCopy, pcFileName, uiLength + 1);
    }
    delete[] m_pURL;
    m_pURL = pcCopy;
}

// ------------------------------------------------------------------ process-wide state

void NiImage::SetFactory(NiImageFactory pfnFactory) { System().m_pfnFactory = pfnFactory; }
NiImageFactory NiImage::GetFactory() { return System().m_pfnFactory; }
void NiImage::SetPrepareHook(NiImagePrepareHook pfnPrepare) { System().m_pfnPrepare = pfnPrepare; }
uint32_t NiImage::GetErrorCode() { return System().m_uiErrorCode; }
void NiImage::SetErrorCode(uint32_t uiCode) { System().m_uiErrorCode = uiCode; }
bool NiImage::GetMipmapDefault() { return System().m_bMipmapDefault; }
void NiImage::SetMipmapDefault(bool bOn) { System().m_bMipmapDefault = bOn; }
bool NiImage::GetSecondOptionDefault() { return System().m_bSecondDefault; }
void NiImage::SetSecondOptionDefault(bool bOn) { System().m_bSecondDefault = bOn; }

void NiImage::AddRenderer(NiRender* pkRenderer) {
    if (!pkRenderer) return;
    std::vector<NiRender*>& rkList = System().m_kRenderers;
    for (NiRender* pkListed : rkList)
        if (pkListed == pkRenderer) return;
    rkList.push_back(pkRenderer);
}

void NiImage::RemoveRenderer(NiRender* pkRenderer) {
    ImageSystem& rkSystem = System();
    std::vector<NiRender*>& rkList = rkSystem.m_kRenderers;
    for (std::size_t i = 0; i < rkList.size(); ++i) {
        if (rkList[i] != pkRenderer) continue;
        rkList.erase(rkList.begin() + static_cast<std::ptrdiff_t>(i));
        if (static_cast<int64_t>(i) <= rkSystem.m_iCursor) --rkSystem.m_iCursor;
        return;
    }
}

void NiImage::RemoveAllRenderers() {
    ImageSystem& rkSystem = System();
    rkSystem.m_kRenderers.clear();
    if (rkSystem.m_iCursor >= 0) rkSystem.m_iCursor = -1;
}

uint32_t NiImage::GetRendererCount() {
    return static_cast<uint32_t>(System().m_kRenderers.size());
}

bool NiImage::OfferToRenderers() {
    ImageSystem& rkSystem = System();
    // An offer may start another (a renderer that makes an image while readying one).
    int64_t iOuterCursor = rkSystem.m_iCursor;
    bool bAccepted = true;
    for (rkSystem.m_iCursor = 0;
         rkSystem.m_iCursor >= 0 &&
         rkSystem.m_iCursor < static_cast<int64_t>(rkSystem.m_kRenderers.size());
         ++rkSystem.m_iCursor) {
        NiRender* pkRenderer = rkSystem.m_kRenderers[static_cast<std::size_t>(rkSystem.m_iCursor)];
        if (rkSystem.m_pfnPrepare && !rkSystem.m_pfnPrepare(pkRenderer, this)) {
            bAccepted = false;
            break;
        }
    }
    rkSystem.m_iCursor = iOuterCursor;
    return bAccepted;
}

// ------------------------------------------------------------------ creation

void NiImage::ApplyOptions(uint32_t uiMipmapOption, uint32_t uiSecondOption) {
    const ImageSystem& rkSystem = System();
    if (uiMipmapOption == OPTION_ON || (uiMipmapOption == OPTION_DEFAULT && rkSystem.m_bMipmapDefault))
        m_uiFlags |= FLAG_MIPMAP;
    if (uiSecondOption == OPTION_ON || (uiSecondOption == OPTION_DEFAULT && rkSystem.m_bSecondDefault))
        m_uiFlags |= FLAG_SECOND_OPTION;
}

NiImage* NiImage::CreateFromFile(const char* pcFileName, uint32_t uiMipmapOption,
                                 TexFormat ePrefFormat, uint32_t uiSecondOption) {
    ImageSystem& rkSystem = System();
    if (!pcFileName) {
        rkSystem.m_uiErrorCode = NI_IMAGE_NO_FILE_NAME;
        return nullptr;
    }
    if (!rkSystem.m_pfnFactory) return nullptr;
    NiImage* pkImage = rkSystem.m_pfnFactory();
    if (!pkImage) {
        rkSystem.m_uiErrorCode = NI_IMAGE_NO_FACTORY_IMAGE;
        return nullptr;
    }
    pkImage->SetFileName(pcFileName);
    pkImage->ApplyOptions(uiMipmapOption, uiSecondOption);
    pkImage->m_ePrefTexFormat = ePrefFormat;
    if (!pkImage->OfferToRenderers()) {
        delete pkImage;  // nobody holds it yet
        return nullptr;
    }
    return pkImage;
}

NiImage* NiImage::CreateFromRawData(NiRawImageData* pkRaw, uint32_t uiMipmapOption,
                                    TexFormat ePrefFormat, uint32_t uiSecondOption) {
    ImageSystem& rkSystem = System();
    NiRef<NiRawImageData> spRaw(pkRaw);  // dropped on every exit
    if (!pkRaw) {
        rkSystem.m_uiErrorCode = NI_IMAGE_NO_RAW_DATA;
        return nullptr;
    }
    if (!rkSystem.m_pfnFactory) return nullptr;
    NiImage* pkImage = rkSystem.m_pfnFactory();
    if (!pkImage) {
        rkSystem.m_uiErrorCode = NI_IMAGE_NO_FACTORY_IMAGE;
        return nullptr;
    }
    pkImage->m_spRaw = pkRaw;
    pkImage->ApplyOptions(uiMipmapOption, uiSecondOption);
    pkImage->m_ePrefTexFormat = ePrefFormat;
    if (!pkImage->OfferToRenderers()) {
        delete pkImage;
        return nullptr;
    }
    return pkImage;
}

NiRawImageData* NiImage::ReadRawImage(const char* pcFileName) {
    // Made on first use, held by the image system until exit.
    static NiRef<NiRawImageData> s_spShared(new NiRawImageData);
    return NiLoadImageFile(pcFileName, s_spShared) ? s_spShared.Get() : nullptr;
}

uint32_t NiImage::MipLevelsFor(uint32_t uiWidth, uint32_t uiHeight) {
    auto kIsPowerOfTwo = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
    if (!kIsPowerOfTwo(uiWidth) || !kIsPowerOfTwo(uiHeight)) return 0;
    uint32_t uiSmaller = uiWidth < uiHeight ? uiWidth : uiHeight;
    uint32_t uiLog = 0;
    while (uiSmaller > 1) {
        uiSmaller >>= 1;
        ++uiLog;
    }
    return uiLog;
}

bool NiImage::MarkChanged() { return false; }

NiObject* NiImage::CreateCopy() { return nullptr; }

// ------------------------------------------------------------------ stream

void NiImage::CreateFromStream(NiStream& kStream, NiObject*& rpkObject) {
    // Without a factory (or when it makes nothing) a plain image still reads the record,
    // so that the rest of the file stays in step.
    NiImageFactory pfnFactory = System().m_pfnFactory;
    NiImage* pkImage = pfnFactory ? pfnFactory() : nullptr;
    if (!pkImage) pkImage = new NiImage;

    NiImageLinkRecord* pkRecord = new NiImageLinkRecord;
    kStream.StartObject(pkImage, pkRecord);
    rpkObject = pkImage;
    pkImage->ReadFromStream(kStream);

    if (pkRecord->m_pkShared && !kStream.HasFailed()) {
        // Every record naming one file becomes the image read first; the stream still
        // holds the new image and frees it when the load ends.
        kStream.ReplaceLinkedObject(pkRecord->GetLinkId(0), pkRecord->m_pkShared);
        rpkObject = pkRecord->m_pkShared;
    }
}

bool NiImage::RegisterLoader() {
    static bool s_bRegistered = false;
    if (s_bRegistered) return false;
    s_bRegistered = true;
    NiClassLoaderMap::Insert("NiImage", &NiImage::CreateFromStream);
    return true;
}

void NiImage::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    NiImageLinkRecord* pkRecord = dynamic_cast<NiImageLinkRecord*>(kStream.GetCurrentLinkRecord());

    uint8_t ucExternal = 1;
    kStream.ReadUInt8(ucExternal);
    if (pkRecord) pkRecord->m_bExternal = ucExternal != 0;
    if (ucExternal) {
        char* pcName = nullptr;
        kStream.ReadString(pcName);
        delete[] m_pURL;
        m_pURL = pcName;
        if (m_pURL && !kStream.HasFailed()) {
            kStream.FindReferencedFile(m_pURL);
            NiImage* pkShared = NiCastTo<NiImage>(kStream.FindSharedObject(m_pURL));
            if (pkShared && pkShared != this) {
                if (pkRecord) pkRecord->m_pkShared = pkShared;
            } else {
                kStream.AddSharedObject(m_pURL, this);
            }
        }
    } else {
        uint32_t uiRawLink = 0;
        kStream.ReadLinkId(uiRawLink);
        if (pkRecord) pkRecord->m_uiRawLink = uiRawLink;
    }

    if (System().m_bMipmapDefault) m_uiFlags |= FLAG_MIPMAP;

    uint32_t uiFormat = TEX_DEFAULT;
    kStream.ReadUInt32(uiFormat);
    m_ePrefTexFormat = static_cast<TexFormat>(uiFormat);
    if (!kStream.IsVersionBelow("3.04")) kStream.ReadFloat(m_fImageScale);
}

void NiImage::ResolveLinks(NiStream& kStream) {
    NiObject::ResolveLinks(kStream);
    NiImageLinkRecord* pkRecord = dynamic_cast<NiImageLinkRecord*>(kStream.GetCurrentLinkRecord());
    if (pkRecord && !pkRecord->m_bExternal)
        m_spRaw = kStream.LookupLinkAs<NiRawImageData>(pkRecord->m_uiRawLink);
    OfferToRenderers();
}

bool NiImage::CollectForWrite(NiStream& kStream) {
    if (!NiObject::CollectForWrite(kStream)) return false;
    if (!m_pURL && m_spRaw) m_spRaw->CollectForWrite(kStream);
    return true;
}

void NiImage::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    if (m_pURL) {
        kStream.WriteUInt8(1);
        kStream.WriteString(m_pURL);
    } else if (m_spRaw) {
        kStream.WriteUInt8(0);
        kStream.WriteLinkId(m_spRaw);
    } else {
        kStream.WriteUInt8(1);
        kStream.WriteString(nullptr);
    }
    kStream.WriteUInt32(m_ePrefTexFormat);
    kStream.WriteFloat(m_fImageScale);
}

bool NiImage::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiImage* pkImage = NiCastTo<NiImage>(pkOther);
    if (!pkImage) return false;
    const NiRawImageData* pkRaw = m_spRaw;
    const NiRawImageData* pkOtherRaw = pkImage->m_spRaw;
    if (pkRaw || pkOtherRaw) {
        if (!pkRaw || !pkOtherRaw || !pkRaw->IsEqualTo(pkOtherRaw)) return false;
    } else if (m_pURL || pkImage->m_pURL) {
        if (!m_pURL || !pkImage->m_pURL || std::strcmp(m_pURL, pkImage->m_pURL) != 0) return false;
    }
    return m_ePrefTexFormat == pkImage->m_ePrefTexFormat &&
           m_fImageScale == pkImage->m_fImageScale;
}

void NiImage::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiImage"));
    NiAppendDebugLine(kLines, NiDebugLineString("m_pURL", m_pURL));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiWidth", m_uiWidth));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiHeight", m_uiHeight));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiMipLevels", m_uiMipLevels));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiFlags", m_uiFlags));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fImageScale", m_fImageScale));
    NiAppendDebugLine(kLines, NiDebugLineTexFormat("m_ePrefTexFormat", m_ePrefTexFormat));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_spRaw", m_spRaw.Get()));
}

char* NiDebugLineTexFormat(const char* pcName, uint32_t uiFormat) {
    static const char* const s_apcNames[] = {"TEX_RGB555",   "TEX_RGB565",   "TEX_RGB888",
                                             "TEX_RGBA5551", "TEX_RGBA4444", "TEX_RGBA8888",
                                             "TEX_PAL8",     "TEX_DEFAULT"};
    if (uiFormat < sizeof(s_apcNames) / sizeof(s_apcNames[0]))
        return NiDebugLineString(pcName, s_apcNames[uiFormat]);
    return NiDebugLineFormat("%s = TEX_UNKNOWN(%u)", pcName ? pcName : "", uiFormat);
}
