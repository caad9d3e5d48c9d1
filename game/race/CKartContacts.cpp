// CKartContacts: body and wheel listeners of one kart and the records they make.
#include "game/race/CKartContacts.h"

#include <algorithm>
#include <cmath>

class CKartContacts::BodyListener : public KitCollisionListener {
public:
    explicit BodyListener(CKartContacts& kOwner) : m_kOwner(kOwner) {}
    void OnImpactBegin(KitObject&, const KitImpact& kImpact) override
    {
        m_kOwner.OnBodyImpact(kImpact);
    }
    void OnImpactEnd(KitObject&, KitObject& kOther) override { m_kOwner.OnBodyImpactEnd(kOther); }

private:
    CKartContacts& m_kOwner;
};

class CKartContacts::WheelListener : public KitFrictionListener {
public:
    WheelListener(CKartContacts& kOwner, int iWheel) : m_kOwner(kOwner), m_iWheel(iWheel) {}

    void OnFrictionBegin(KitObject&, KitFrictionContact& kContact) override
    {
        const SurfaceInfo* pkInfo = kContact.GetOther() ? GetSurfaceInfo(*kContact.GetOther())
                                                         : nullptr;
        if (!pkInfo)
            return;
        const int32_t iKind = pkInfo->m_iKind;
        if (iKind >= SURFACE_CAMERA && iKind <= SURFACE_BORDERS)
            ++m_kOwner.m_iContactCount;
        if (IsAccepted(iKind))
            m_kOwner.m_akRemembered[m_iWheel].push_back({&kContact, iKind});
        if (iKind == SURFACE_BUMPERS && !m_kOwner.m_abOnBumper[m_iWheel]) {
            m_kOwner.m_abOnBumper[m_iWheel] = true;
            ++m_kOwner.m_iContactCount;
            const float fRatio = std::fabs(m_kOwner.GetWheelSpin(m_iWheel)) *
                                 m_kOwner.GetSpinNormaliser(m_iWheel);
            m_kOwner.m_kWheelRecords.push_back({fRatio, fRatio, 1, m_iWheel, SURFACE_BUMPERS});
        }
    }

    void OnFrictionEnd(KitObject&, KitFrictionContact& kContact) override
    {
        const SurfaceInfo* pkInfo = kContact.GetOther() ? GetSurfaceInfo(*kContact.GetOther())
                                                         : nullptr;
        if (!pkInfo)
            return;
        const int32_t iKind = pkInfo->m_iKind;
        if (iKind >= SURFACE_CAMERA && iKind <= SURFACE_BORDERS)
            --m_kOwner.m_iContactCount;
        auto& kList = m_kOwner.m_akRemembered[m_iWheel];
        kList.erase(std::remove_if(kList.begin(), kList.end(),
                                   [&](const Remembered& k) { return k.pkContact == &kContact; }),
                    kList.end());
        if (iKind == SURFACE_BUMPERS && m_kOwner.m_abOnBumper[m_iWheel]) {
            m_kOwner.m_abOnBumper[m_iWheel] = false;
            --m_kOwner.m_iContactCount;
            m_kOwner.m_kWheelRecords.push_back({0.0f, 0.0f, 0, m_iWheel, SURFACE_BUMPERS});
        }
    }

    static bool IsAccepted(int32_t iKind)
    {
        return iKind == SURFACE_WHEEL || iKind == SURFACE_GROUND ||
               (iKind >= SURFACE_GRASS && iKind <= SURFACE_LEAVES);
    }

private:
    CKartContacts& m_kOwner;
    int m_iWheel;
};

CKartContacts::CKartContacts() = default;

CKartContacts::~CKartContacts()
{
    Detach();
}

void CKartContacts::Setup(int iOwner, KitObject* pkBody, KitObject* const apkWheels[WHEELS],
                          KitAxle* const apkAxles[WHEELS], const KartPhysicsProperties& kProperties,
                          const KitVec3& kBoxSize)
{
    Detach();
    m_iOwner = iOwner;
    m_pkBody = pkBody;
    m_pkProperties = &kProperties;
    m_kBoxSize = kBoxSize;
    m_pkBodyListener = std::make_unique<BodyListener>(*this);
    if (m_pkBody)
        m_pkBody->SetCollisionListener(m_pkBodyListener.get());
    for (int w = 0; w < WHEELS; ++w) {
        m_apkWheels[w] = apkWheels ? apkWheels[w] : nullptr;
        m_apkAxles[w] = apkAxles ? apkAxles[w] : nullptr;
        m_apkWheelListeners[w] = std::make_unique<WheelListener>(*this, w);
        if (m_apkWheels[w])
            m_apkWheels[w]->SetFrictionListener(m_apkWheelListeners[w].get());
    }
}

void CKartContacts::Detach()
{
    if (m_pkBody && m_pkBody->GetCollisionListener() == m_pkBodyListener.get())
        m_pkBody->SetCollisionListener(nullptr);
    for (int w = 0; w < WHEELS; ++w) {
        if (m_apkWheels[w] && m_apkWheels[w]->GetFrictionListener() == m_apkWheelListeners[w].get())
            m_apkWheels[w]->SetFrictionListener(nullptr);
        m_apkWheels[w] = nullptr;
        m_apkAxles[w] = nullptr;
        m_akRemembered[w].clear();
        m_abOnBumper[w] = false;
    }
    m_pkBody = nullptr;
    m_iContactCount = 0;
}

float CKartContacts::GetWheelSpin(int iWheel) const
{
    if (m_apkAxles[iWheel])
        return m_apkAxles[iWheel]->GetSpin();
    if (!m_apkWheels[iWheel])
        return 0.0f;
    const KitVec3 w = m_apkWheels[iWheel]->GetAngularVelocity();
    return std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
}

// 1 / (max speed / wheel radius): multiplying a spin by it gives the spin ratio.
float CKartContacts::GetSpinNormaliser(int iWheel) const
{
    if (!m_pkProperties)
        return 0.0f;
    const bool bFront = m_pkProperties->GetAxleOfWheel(iWheel) == 0;
    const float fRadius = bFront ? m_pkProperties->m_fFrontWheelRadius
                                 : m_pkProperties->m_fRearWheelRadius;
    const float fTop = m_pkProperties->GetMaxSpeed();
    return fTop > 0.0f && fRadius > 0.0f ? fRadius / fTop : 0.0f;
}

void CKartContacts::OnBodyImpact(const KitImpact& kImpact)
{
    const SurfaceInfo* pkInfo = kImpact.pkOther ? GetSurfaceInfo(*kImpact.pkOther) : nullptr;
    if (!pkInfo || !m_pkBody)
        return;
    const int32_t iKind = pkInfo->m_iKind;
    if (iKind == SURFACE_GROUND || (iKind >= SURFACE_GRASS && iKind <= SURFACE_LEAVES))
        return;
    if (iKind >= SURFACE_CAMERA && iKind <= SURFACE_BORDERS)
        ++m_iContactCount;
    // An empty contact makes no record; a contact on a world axis plane does.
    if (!kImpact.bValid)
        return;
    const KitVec3 kLocal = m_pkBody->ToLocalPoint(kImpact.kPoint);
    // A flat box gives no direction along its flat axis.
    auto Scale = [](float fSize) { return fSize > 1e-6f ? 2.0f / fSize : 0.0f; };
    const float x = kLocal.x * Scale(m_kBoxSize.x);
    const float z = kLocal.z * Scale(m_kBoxSize.z);
    const KitVec3 i = kImpact.kImpact;
    const float fSquared = i.x * i.x + i.y * i.y + i.z * i.z;
    if (!std::isfinite(fSquared) || fSquared > 10000.0f)
        return;
    const KitVec3 kImpactLocal = m_pkBody->ToLocalDirection(i);
    const KitVec3 kVelocityLocal = m_pkBody->ToLocalDirection(kImpact.kVelocity);
    SKartBodyCollision kRecord;
    float fImpact;
    float fVelocity;
    if (std::fabs(z) > 0.6f) {
        kRecord.iDirection = z > 0.0f ? 0 : 2;
        fImpact = kImpactLocal.z;
        fVelocity = kVelocityLocal.z;
    } else {
        kRecord.iDirection = x > 0.0f ? 3 : 1;
        fImpact = kImpactLocal.x;
        fVelocity = kVelocityLocal.x;
    }
    float fStrength = (std::fabs(fImpact) + 1.0f) * std::fabs(fVelocity) * 0.4f;
    if (!(fStrength >= MIN_STRENGTH))
        return;
    kRecord.fStrength = std::min(fStrength, MAX_STRENGTH);
    kRecord.afPoint[0] = kImpact.kPoint.x;
    kRecord.afPoint[1] = kImpact.kPoint.y;
    kRecord.afPoint[2] = kImpact.kPoint.z;
    kRecord.iOtherKind = iKind;
    kRecord.iOtherFlag = 1;
    kRecord.iOtherOwner = pkInfo->m_iOwner;
    m_kBodyRecords.push_back(kRecord);
}

void CKartContacts::OnBodyImpactEnd(const KitObject& kOther)
{
    const SurfaceInfo* pkInfo = GetSurfaceInfo(kOther);
    if (pkInfo && pkInfo->m_iKind >= SURFACE_CAMERA && pkInfo->m_iKind <= SURFACE_BORDERS)
        --m_iContactCount;
}

void CKartContacts::CollectWheels(float fElapsed)
{
    const float fAverage = m_pkProperties ? m_pkProperties->avg_energy : 0.0f;
    const float fThreshold = m_pkProperties ? m_pkProperties->threshold_factor : 0.0f;
    // A frame at 20 frames a second holds three times the friction work of one at 60: read
    // per frame as it stands, every slide would read three times as hard there.
    const float fScale = fElapsed > 0.0f && std::isfinite(fElapsed) ? SLIP_FRAME / fElapsed : 1.0f;
    for (int w = 0; w < WHEELS; ++w) {
        if (m_akRemembered[w].empty()) {
            m_kWheelRecords.push_back({0.0f, 0.0f, 0, w, SURFACE_GROUND});
            continue;
        }
        const float fRatio = std::fabs(GetWheelSpin(w)) * GetSpinNormaliser(w);
        for (Remembered& k : m_akRemembered[w]) {
            const float e = k.pkContact->TakeEnergy() * fScale;
            float fSlip = fAverage > 0.0f ? ((e / fAverage) - 1.0f) * fThreshold * 0.5f : 0.0f;
            fSlip = std::isfinite(fSlip) ? std::clamp(fSlip, 0.0f, 1.0f) : 0.0f;
            m_kWheelRecords.push_back({fSlip, fRatio, fSlip > 0.0f ? 1 : 0, w, k.iKind});
        }
    }
}
