// The career's shop screens: the parts workshop (install, sell, repair), the kart
// adjustments and the parts purchase pages, and the requests their buttons send.
#include "game/career/CCareerGameType.h"

#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CKartPart.h"
#include "game/career/ShopLayout.h"
#include "game/career/Units.h"
#include "game/shell/MenuServices.h"
#include "game/shell/StringTable.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr const char* TAB_CHAMPIONSHIP = "Championnat";
constexpr const char* TAB_AMATEUR = "Amateurs";
constexpr const char* WORKSHOP_FIRST_LIST = "piece_selectionnee_liste";
constexpr const char* WORKSHOP_SECOND_LIST = "career_pieces_list";
constexpr const char* WORKSHOP_CASH = "carriere_pieces_montant_argent";
constexpr const char* PURCHASE_CASH = "carriere_magasin_montant_argent";
constexpr const char* ADJUSTMENT_CASH = "carriere_ajustement_montant_argent";
constexpr const char* ADJUSTMENT_PREVIEW = "Rectangle-Ajustement";
constexpr const char* KIND_SELECTOR_TEXT = "dest";
constexpr const char* BUY_BUTTON = "piton_career_acheter";
constexpr const char* PLACEHOLDER_MODEL = "data/menus/bidon.nif";
constexpr float OFF_SCREEN_BUTTON = -1222.0f;
constexpr float OFF_SCREEN_MODEL = -11000.0f;
constexpr int PAGE_LABELS[SHOP_PAGE_COUNT] = {320, 321, 322, 316, 324, 325};
constexpr int PAGE_OFFSETS[SHOP_PAGE_COUNT] = {0, 6, 8, 10, 18, 19};
constexpr int PAGE_BRAKES = 1;
constexpr int PAGE_ENGINE = 4;
constexpr int PAGE_FRAME = 5;

void SetText(const std::string& kName, const std::string& kText)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        if (IMenuText* pkText = pkMenus->FindText(kName))
            pkText->SetText(kText);
}

void Activate(const std::string& kName, bool bOn)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        if (IMenuControl* pkControl = pkMenus->FindControl(kName))
            pkControl->SetActivated(bOn);
}

void Place(const std::string& kName, float fX, float fY, float fZ)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        if (IMenuControl* pkControl = pkMenus->FindControl(kName))
            pkControl->SetPosition(fX, fY, fZ);
}

IMenuModelView* ModelView(const std::string& kName)
{
    IMenuServices* pkMenus = GetMenuServices();
    return pkMenus ? pkMenus->FindModelView(kName) : nullptr;
}

std::string Numbered(const char* pcName, int i)
{
    return pcName + std::to_string(i);
}

// The condition shown for a part: 100 - its wear rounded up.
int Condition(const CKartPart& kPart)
{
    float fDamage = std::clamp(kPart.Damage, 0.0f, 100.0f);
    return 100 - static_cast<int>(std::ceil(fDamage));
}

template <class Part>
void AddSpares(std::vector<CCareerGameType::WorkshopEntry>& kEntries, std::vector<Part>& kSpares)
{
    for (Part& kPart : kSpares)
        kEntries.push_back({&kPart, false});
}

} // namespace

// ---- workshop ------------------------------------------------------------------------------

void CCareerGameType::FillCareerPartsList()
{
    IMenuServices* pkMenus = GetMenuServices();
    if (!pkMenus)
        return;
    if (!m_pkPartLists)
        m_pkPartLists = pkMenus->CreateListPair();
    m_pkPartLists->Attach(WORKSHOP_FIRST_LIST, WORKSHOP_SECOND_LIST);
    ShowStageTabs(TAB_CHAMPIONSHIP, TAB_AMATEUR);
    int iStart = (m_iWorkshopKind & WORKSHOP_REOPEN_MARK) ? (m_iWorkshopKind & 0xFFF) : 0;
    if (iStart >= WORKSHOP_KIND_COUNT)
        iStart = 0;
    if (IOptionSelector* pkKinds = GetSelector(0)) {
        pkKinds->Reset();
        for (int k = 0; k < WORKSHOP_KIND_COUNT; ++k)
            pkKinds->AddLabel(GetLocalString(TEXT_WORKSHOP_KIND_FIRST + k));
        pkKinds->Attach(KIND_SELECTOR_TEXT, iStart, 0, false);
        pkKinds->SetChangeCallback([this](const std::string&, float fValue) { ShowPartsOfKind(static_cast<int>(fValue)); });
    }
    ShowCashOnButton(WORKSHOP_CASH);
    ShowPartsOfKind(iStart);
}

void CCareerGameType::ShowPartsOfKind(int iKind)
{
    KartRecord* pkPlayer = GetPlayerRecord();
    if (!pkPlayer || iKind < 0 || iKind >= WORKSHOP_KIND_COUNT)
        return;
    int iLastKind = m_iWorkshopKind & 0xFFF;
    // A 100cc kart has no front brake: the selector steps over it.
    if (GetCurrentCategory() == 0 && iKind == SHOP_FRONT_BRAKE) {
        IOptionSelector* pkKinds = GetSelector(0);
        if (pkKinds) {
            m_iWorkshopKind = SHOP_FRONT_BRAKE;
            if (iLastKind == SHOP_REAR_BRAKE)
                pkKinds->Previous();
            else
                pkKinds->Next();
            return;
        }
        iKind = iLastKind == SHOP_REAR_BRAKE ? SHOP_REAR_TIRES : SHOP_REAR_BRAKE;
    }
    m_iWorkshopKind = iKind;
    SortSpareParts(*pkPlayer);
    m_kWorkshopEntries.clear();
    if (m_kWorkshopPipes.empty()) {
        m_kWorkshopPipes.push_back(std::make_unique<CTorsionPipePart>(GetPipePrototype(0)));
        m_kWorkshopPipes.push_back(std::make_unique<CTorsionPipePart>(GetPipePrototype(1)));
    }
    KartRecord& k = *pkPlayer;
    switch (iKind) {
    case SHOP_FRONT_TIRES: m_kWorkshopEntries.push_back({&k.FrontTires, false}); AddSpares(m_kWorkshopEntries, k.SpareFrontTires); break;
    case SHOP_REAR_TIRES: m_kWorkshopEntries.push_back({&k.RearTires, false}); AddSpares(m_kWorkshopEntries, k.SpareRearTires); break;
    case SHOP_FRONT_BRAKE: m_kWorkshopEntries.push_back({&k.FrontBrake, false}); AddSpares(m_kWorkshopEntries, k.SpareFrontBrakes); break;
    case SHOP_REAR_BRAKE: m_kWorkshopEntries.push_back({&k.RearBrake, false}); AddSpares(m_kWorkshopEntries, k.SpareRearBrakes); break;
    case SHOP_FRONT_PIPE:
    case SHOP_BACK_PIPE: {
        bool bFront = iKind == SHOP_FRONT_PIPE;
        CKartPart* pkPipe = m_kWorkshopPipes[bFront ? 0 : 1].get();
        bool bFitted = bFront ? k.FrontTorsionPipe : k.BackTorsionPipe;
        m_kWorkshopEntries.push_back({bFitted ? pkPipe : nullptr, bFitted});
        int iSpares = std::max(bFront ? k.BackFrontTorsionPipeCount : k.BackBackTorsionPipeCount, 0);
        for (int i = 0; i < iSpares; ++i)
            m_kWorkshopEntries.push_back({pkPipe, false});
        break;
    }
    case SHOP_CROWN: m_kWorkshopEntries.push_back({&k.Crown, false}); AddSpares(m_kWorkshopEntries, k.SpareCrowns); break;
    case SHOP_ENGINE: m_kWorkshopEntries.push_back({&k.Engine, false}); AddSpares(m_kWorkshopEntries, k.SpareEngines); break;
    default: m_kWorkshopEntries.push_back({&k.Frame, false}); AddSpares(m_kWorkshopEntries, k.SpareFrames); break;
    }
    if (m_pkPartLists) {
        m_pkPartLists->Clear();
        for (const WorkshopEntry& kEntry : m_kWorkshopEntries) {
            const CKartPart* pkPart = kEntry.pkPart;
            std::string kRow;
            if (!pkPart)
                kRow = GetLocalString(TEXT_NO_PART) + "|-|-";
            else if (pkPart->NeedsRepair())
                kRow = pkPart->GetNameText() + "|" + std::to_string(Condition(*pkPart)) + "%|" +
                       std::to_string(pkPart->GetRepairCost()) + "$";
            else if (pkPart->ShowsWear())
                kRow = pkPart->GetNameText() + "|" + std::to_string(Condition(*pkPart)) + "%|-";
            else
                kRow = pkPart->GetNameText() + "|-|-";
            m_pkPartLists->AddRow(kRow);
        }
        m_pkPartLists->SelectFirstRow(false);
    }
    m_iWorkshopSelection = WORKSHOP_NO_SELECTION;
}

void CCareerGameType::UpdateWorkshopSelection()
{
    if (!m_pkPartLists)
        return;
    m_pkPartLists->SwitchFocus();
    int s = m_pkPartLists->GetSecondSelection();
    if (s == m_iWorkshopSelection)
        return;
    m_iWorkshopSelection = s;
    IMenuServices* pkMenus = GetMenuServices();
    IMenuButton* pkInstall = pkMenus ? pkMenus->FindButton("Installer") : nullptr;
    IMenuModelView* pkMesh = ModelView("mesh");
    const KartRecord* pkPlayer = GetPlayerRecord();
    bool bValid = s >= 0 && s < static_cast<int>(m_kWorkshopEntries.size());
    const CKartPart* pkPart = bValid ? m_kWorkshopEntries[static_cast<std::size_t>(s)].pkPart : nullptr;
    bool bInstalledPipe = bValid && s == 0 && m_kWorkshopEntries[0].bInstalledPipe;
    int iKind = m_iWorkshopKind & 0xFFF;
    float fScale = iKind < WORKSHOP_KIND_COUNT ? GetShopLayout().WorkshopScale[iKind] : 1.0f;
    if (!pkPart) {
        if (pkMesh)
            pkMesh->SetModelFile(PLACEHOLDER_MODEL);
        Activate("Installer", s != 0);
        Activate("Vendre", false);
        Activate("Reparer", false);
    } else if (pkPart->Damage != 0.0f) {
        if (pkMesh) {
            pkMesh->SetValue("scale", fScale);
            pkMesh->SetModelFile(pkPart->GetWornModel());
        }
        Activate("Installer", s != 0);
        Activate("Vendre", s != 0);
        Activate("Reparer", pkPart->NeedsRepair() && pkPlayer &&
                                static_cast<long long>(pkPlayer->Cash) - pkPart->GetRepairCost() >= 0);
    } else {
        if (pkMesh) {
            pkMesh->SetValue("scale", fScale);
            pkMesh->SetModelFile(pkPart->GetNewModel());
        }
        Activate("Vendre", s != 0);
        Activate("Reparer", false);
        Activate("Installer", s != 0 || bInstalledPipe);
    }
    if (pkInstall)
        if (IMenuText* pkLabel = pkInstall->GetLabel(0))
            pkLabel->SetText(GetLocalString(bInstalledPipe ? TEXT_REMOVE : TEXT_INSTALL));
}

void CCareerGameType::SellSelectedPart()
{
    KartRecord* pkPlayer = GetPlayerRecord();
    int s = m_iWorkshopSelection;
    int iKind = m_iWorkshopKind & 0xFFF;
    if (!pkPlayer || s < 1 || s >= static_cast<int>(m_kWorkshopEntries.size()))
        return;
    Unsaved = true;
    std::size_t i = static_cast<std::size_t>(s - 1);
    KartRecord& k = *pkPlayer;
    auto kErase = [i](auto& kList) {
        if (i < kList.size())
            kList.erase(kList.begin() + static_cast<std::ptrdiff_t>(i));
    };
    switch (iKind) {
    case SHOP_FRONT_TIRES: kErase(k.SpareFrontTires); break;
    case SHOP_REAR_TIRES: kErase(k.SpareRearTires); break;
    case SHOP_FRONT_BRAKE: kErase(k.SpareFrontBrakes); break;
    case SHOP_REAR_BRAKE: kErase(k.SpareRearBrakes); break;
    case SHOP_FRONT_PIPE: k.BackFrontTorsionPipeCount = std::max(k.BackFrontTorsionPipeCount - 1, 0); break;
    case SHOP_BACK_PIPE: k.BackBackTorsionPipeCount = std::max(k.BackBackTorsionPipeCount - 1, 0); break;
    case SHOP_CROWN: kErase(k.SpareCrowns); break;
    case SHOP_ENGINE: kErase(k.SpareEngines); break;
    case SHOP_FRAME: kErase(k.SpareFrames); break;
    default: break;
    }
    ShowPartsOfKind(iKind);
    k.AddCash(m_iPendingSalePrice);
    if (m_iPendingSalePrice != 0) {
        PlayCashRegister();
        ShowCashOnButton(WORKSHOP_CASH);
    }
}

void CCareerGameType::MarkSaleAnswered()
{
    m_iWorkshopKind = (m_iWorkshopKind & 0xFFF) | WORKSHOP_REOPEN_MARK;
}

// ---- requests of the shop screens ----------------------------------------------------------

void CCareerGameType::HandleShopRequest(int iRequest)
{
    IMenuServices* pkMenus = GetMenuServices();
    KartRecord* pkPlayer = GetPlayerRecord();
    if (iRequest >= 5000 && iRequest < 6000) {
        int iSelector = (iRequest - 5000) / 10;
        IOptionSelector* pkSelector = GetSelector(iSelector);
        if (!pkSelector)
            return;
        switch ((iRequest - 5000) % 10) {
        case 0: pkSelector->Previous(); break;
        case 1: pkSelector->Next(); break;
        case 2: pkSelector->ShowInitial(); break;
        default: break;
        }
        return;
    }
    if (iRequest >= 6000 && iRequest < 6000 + SHOP_SLOTS_PER_PAGE) {
        if (m_pkChoices)
            m_pkChoices->Select(iRequest - 6000);
        UpdateBuyButton();
        return;
    }
    int s = m_iWorkshopSelection;
    bool bRow = s >= 0 && s < static_cast<int>(m_kWorkshopEntries.size());
    switch (iRequest) {
    case 7000:
    case 7001: ShowPartsPurchase(m_iPurchasePage, true, iRequest == 7000); break;
    case 7002: {
        int iChoice = m_pkChoices ? m_pkChoices->GetSelection() : -1;
        int iEntry = PurchaseEntry(m_iPurchasePage, iChoice);
        if (iEntry < 0 || !m_abSlotShown[iChoice])
            break;
        if (CanAfford(iEntry)) {
            BuyPart(iEntry);
            ShowCashOnButton(PURCHASE_CASH);
            PlayCashRegister();
            Unsaved = true;
            UpdateBuyButton();
        } else if (pkMenus) {
            pkMenus->SetAlertCode(ALERT_PURCHASE_REFUSED);
            pkMenus->ShowAlertPopup(0x1000, "", GetLocalString(TEXT_NOT_ENOUGH_CASH), "");
        }
        break;
    }
    case 7003: {
        if (!m_pkPartLists || !bRow)
            break;
        int iSpare = s == 0 ? static_cast<int>(m_kWorkshopEntries.size()) - 1 : m_pkPartLists->GetSecondSelection() - 1;
        int iKind = m_iWorkshopKind & 0xFFF;
        InstallSparePart(iKind, iSpare);
        if (pkPlayer)
            SortSpareParts(*pkPlayer);
        ShowPartsOfKind(iKind);
        Unsaved = true;
        break;
    }
    case 7004: {
        const CKartPart* pkPart = bRow ? m_kWorkshopEntries[static_cast<std::size_t>(s)].pkPart : nullptr;
        if (!pkPart || !pkMenus)
            break;
        // Single precision, as the price has always been worked out.
        float fShare = 0.6f - pkPart->Damage * 0.01f;
        float fPrice = fShare * static_cast<float>(pkPart->Price);
        int iPrice = std::isfinite(fPrice) && fPrice > 0.0f ? static_cast<int>(std::min(fPrice, 2147483520.0f)) : 0;
        m_iPendingSalePrice = iPrice;
        std::string kTitle;
        std::string kMessage;
        if (iPrice == 0) {
            kTitle = GetLocalString(TEXT_SALE_WORTHLESS_TITLE);
            kMessage = GetLocalString(TEXT_SALE_WORTHLESS);
        } else {
            kTitle = GetLocalString(TEXT_SALE_TITLE) + " " + pkPart->GetSaleText();
            kMessage = GetLocalString(TEXT_SALE_QUESTION) + " " + std::to_string(iPrice) + "$ ?";
        }
        pkMenus->SetAlertCode(ALERT_SALE_QUESTION);
        pkMenus->ShowAlertPopup(1, kTitle, kMessage, "");
        break;
    }
    case 7005: {
        CKartPart* pkPart = bRow ? m_kWorkshopEntries[static_cast<std::size_t>(s)].pkPart : nullptr;
        if (!pkPart || !pkPlayer)
            break;
        int iCost = pkPart->Repair();
        pkPlayer->AddCash(-static_cast<long long>(iCost));
        ShowPartsOfKind(m_iWorkshopKind & 0xFFF);
        ShowCashOnButton(WORKSHOP_CASH);
        PlayCashRegister();
        break;
    }
    default: break;
    }
}

// ---- kart adjustments ----------------------------------------------------------------------

void CCareerGameType::ShowKartAdjustments()
{
    KartRecord* pkPlayer = GetPlayerRecord();
    if (!pkPlayer || !GetMenuServices())
        return;
    ShowStageTabs(TAB_CHAMPIONSHIP, TAB_AMATEUR);
    int iClass = std::clamp(GetCurrentCategory(), 0, 2);
    const CTirePart& kTire = GetTirePrototype(iClass);
    const CBrakePart& kBrake = GetBrakePrototype(iClass);
    const CFramePart& kFrame = GetFramePrototype(iClass);
    KartRecord& k = *pkPlayer;
    struct Binding {
        const char* pcText;
        float fValue;
        float fDefault;
        float fStep;
        float fMinimum;
        float fMaximum;
        int iDisplay; // 0 pressure, 1 split, 2 width
        std::function<void(float)> kStore;
    };
    const Binding akBindings[7] = {
        {"partsChangeFrontPressure", k.FrontTires.Pressure, kTire.Pressure, 0.1f, 0.7f, 1.6f, 0,
         [&k](float v) { k.FrontTires.Pressure = v; }},
        {"partsChangeRearPressure", k.RearTires.Pressure, kTire.Pressure, 0.1f, 0.7f, 1.6f, 0,
         [&k](float v) { k.RearTires.Pressure = v; }},
        {"partsBrakeRatio", k.FrontBrake.Percent, kBrake.Percent, 5.0f, 0.0f, 100.0f, 1,
         [&k](float v) {
             k.FrontBrake.Percent = v;
             k.RearBrake.Percent = 100.0f - v;
         }},
        {"partsWeightRatio", 100.0f - k.Frame.Percent, kFrame.Percent, 5.0f, 0.0f, 100.0f, 1,
         [&k](float v) { k.Frame.Percent = 100.0f - v; }},
        {"partsKartRigidity", k.Frame.Rigidity, kFrame.Rigidity, 5.0f, 0.0f, 100.0f, 1,
         [&k](float v) { k.Frame.Rigidity = v; }},
        {"partsWidthFront", k.Frame.WheelSpacingFront, kFrame.WheelSpacingFront, 10.0f, 1000.0f, 1140.0f, 2,
         [&k](float v) { k.Frame.WheelSpacingFront = v; }},
        {"partsWidthRear", k.Frame.WheelSpacingBack, kFrame.WheelSpacingBack, 10.0f, 1000.0f, 1160.0f, 2,
         [&k](float v) { k.Frame.WheelSpacingBack = v; }}};
    for (int i = 0; i < 7; ++i) {
        IOptionSelector* pkSelector = GetSelector(i);
        if (!pkSelector)
            continue;
        const Binding& kBinding = akBindings[i];
        pkSelector->Reset();
        std::string kUnit;
        if (kBinding.iDisplay == 0) {
            pkSelector->SetDisplayTransform([](float v) { return ToDisplayPressure(v); });
            kUnit = GetPressureUnitText();
        } else if (kBinding.iDisplay == 2) {
            pkSelector->SetDisplayTransform([](float v) { return ToDisplayWidth(v); });
            kUnit = GetWidthUnitText();
        } else {
            pkSelector->SetDisplayTransform(nullptr);
        }
        pkSelector->SetNumeric(kBinding.pcText, kBinding.fValue, kBinding.fDefault, kBinding.fStep, kBinding.fMinimum,
                               kBinding.fMaximum, kUnit, false, false);
        if (kBinding.iDisplay == 0)
            pkSelector->SetOneDecimal();
        else if (kBinding.iDisplay == 1)
            pkSelector->SetSplitMode();
        std::function<void(float)> kStore = kBinding.kStore;
        pkSelector->SetChangeCallback([this, kStore](const std::string&, float fValue) {
            kStore(fValue);
            Unsaved = true;
        });
    }
    bool bBrakes = GetCurrentCategory() != 0;
    for (const char* pcControl :
         {"more_front_braking", "more_rear_braking", "default_braking", "partsBrakeRatio", "text_avant", "text_arriere"})
        Activate(pcControl, bBrakes);
    // The preview shows the class's menu kart once; a model it already has stays.
    IMenuServices* pkMenus = GetMenuServices();
    if (IMenuModelView* pkPreview = pkMenus->FindModelView(ADJUSTMENT_PREVIEW); pkPreview && !pkPreview->GetModel())
        if (NiNode* pkModel = pkMenus->GetMenuKartModel(iClass))
            pkPreview->SetModel(pkModel);
    ShowCashOnButton(ADJUSTMENT_CASH);
}

// ---- parts purchase ------------------------------------------------------------------------

int CCareerGameType::PurchasePageOffset(int iPage) const
{
    if (iPage < 0 || iPage >= SHOP_PAGE_COUNT)
        return -1;
    int iOffset = PAGE_OFFSETS[iPage];
    if (iPage == PAGE_ENGINE)
        iOffset -= std::clamp(GetCurrentCategory(), 0, 2);
    return iOffset;
}

int CCareerGameType::PurchaseEntry(int iPage, int iSlot) const
{
    int iOffset = PurchasePageOffset(iPage);
    if (iOffset < 0 || iSlot < 0 || iSlot >= SHOP_SLOTS_PER_PAGE)
        return -1;
    int iEntry = iOffset + iSlot;
    return iEntry < ShopListSize() ? iEntry : -1;
}

void CCareerGameType::ShowPartsPurchase(int iPage, bool bRefresh, bool bFirstHalf)
{
    IMenuServices* pkMenus = GetMenuServices();
    if (!pkMenus || iPage < 0 || iPage >= SHOP_PAGE_COUNT)
        return;
    if (!m_pkChoices)
        m_pkChoices = pkMenus->CreateRadioGroup();
    const ShopLayout& kLayout = GetShopLayout();
    int iClass = std::clamp(GetCurrentCategory(), 0, 2);
    if (!bRefresh) {
        BuildShopList();
        ShowStageTabs(TAB_CHAMPIONSHIP, TAB_AMATEUR);
        ShowCashOnButton(PURCHASE_CASH);
        m_iPurchasePage = iPage;
        m_pkChoices->Reset();
        if (IOptionSelector* pkPages = GetSelector(0)) {
            pkPages->Reset();
            for (int iLabel : PAGE_LABELS)
                pkPages->AddLabel(GetLocalString(iLabel));
            pkPages->Attach(KIND_SELECTOR_TEXT, iPage, 0, false);
            pkPages->SetChangeCallback(
                [this](const std::string&, float fValue) { ShowPartsPurchase(static_cast<int>(fValue), false, true); });
        }
        bFirstHalf = true;
    }
    iPage = m_iPurchasePage;
    Place("bouton_more_left", OFF_SCREEN_BUTTON, OFF_SCREEN_BUTTON, 0.0f);
    Place("bouton_more_right", OFF_SCREEN_BUTTON, OFF_SCREEN_BUTTON, 0.0f);
    for (int h = 0; h < SHOP_SLOTS_PER_PAGE; ++h) {
        if (!bRefresh)
            m_pkChoices->AddButton(Numbered("choix", h));
        const ShopSlotRecord& kSlotRecord = kLayout.Slots[iPage][h];
        int iEntry = PurchaseEntry(iPage, h);
        // A slot that is empty, not for this class, or whose entry the shop list lacks.
        bool bShown = kLayout.Valid && kSlotRecord.Model != SHOP_EMPTY_SLOT &&
                      (kSlotRecord.CategoryMask & (1 << iClass)) != 0 && iEntry >= 0;
        bool bBrakePage100 = iPage == PAGE_BRAKES && iClass == 0;
        if (bBrakePage100 && h == 0)
            bShown = false;
        if (bShown) {
            if (bFirstHalf && h >= 4) {
                Place("bouton_more_right", kLayout.MoreRight[0], kLayout.MoreRight[1], 0.0f);
                bShown = false;
            } else if (!bFirstHalf && h < 4) {
                Place("bouton_more_left", kLayout.MoreLeft[0], kLayout.MoreLeft[1], 0.0f);
                bShown = false;
            }
        }
        const std::string kChoice = Numbered("choix", h);
        m_abSlotShown[h] = bShown;
        if (!bShown) {
            Place(kChoice, -100.0f, -100.0f, 0.0f);
            SetText(Numbered("description", h), "");
            SetText(Numbered("cout", h), "");
            SetText(Numbered("autre", h), "");
            if (IMenuModelView* pkView = ModelView(kChoice)) {
                pkView->SetValue("x", OFF_SCREEN_MODEL);
                pkView->SetValue("y", OFF_SCREEN_MODEL);
                pkView->SetValue("scale", 0.01f);
                pkView->SetModelFile(PLACEHOLDER_PART_MODEL);
            }
            continue;
        }
        int iMask = kSlotRecord.CategoryMask;
        if (iClass == 1 && (iMask & (SHOP_MASK_100CC | SHOP_MASK_250CC)) == 0)
            m_pkChoices->Select(1);
        if (iClass == 2 && (iMask & (SHOP_MASK_100CC | SHOP_MASK_125CC)) == 0)
            m_pkChoices->Select(2);
        ShopSlotRecord kPlaced = kSlotRecord;
        const ShopSlotRecord* pkSlot = &kPlaced;
        const ShopPageRecord* pkPage = &kLayout.Pages[iPage];
        if (bBrakePage100) {
            m_pkChoices->Select(1);
            // The rear brake stands where the frame's offer stands, as the brake it is:
            // the frame slot's places, its own model and scale.
            kPlaced = kLayout.Slots[PAGE_FRAME][0];
            kPlaced.Model = kSlotRecord.Model;
            kPlaced.Scale = kSlotRecord.Scale;
            pkPage = &kLayout.Pages[PAGE_FRAME];
        }
        const CKartPart* pkPart = GetShopPart(iEntry);
        Place(Numbered("description", h), pkSlot->X + pkPage->ColumnX, pkSlot->Y + 3.0f * pkPage->RowSpacing, 0.5f);
        Place(Numbered("cout", h), pkSlot->X + pkPage->ColumnX, pkSlot->Y + 2.0f * pkPage->RowSpacing, 0.5f);
        Place(Numbered("autre", h), pkSlot->X + pkPage->ColumnX, pkSlot->Y + pkPage->RowSpacing, 0.5f);
        Place(kChoice, pkSlot->X + pkPage->ChoiceX, pkSlot->Y + pkPage->ChoiceY, 0.9f);
        if (IMenuModelView* pkView = ModelView(kChoice)) {
            pkView->SetValue("x", (pkSlot->OffsetX + pkSlot->X - 0.5f) * kLayout.ModelScaleX);
            pkView->SetValue("y", (pkSlot->OffsetY + pkSlot->Y - 0.5f) * kLayout.ModelScaleY);
            pkView->SetValue("scale", pkSlot->Scale);
            pkView->SetModelFile(pkSlot->Model);
        }
        SetText(Numbered("description", h), pkPart ? pkPart->GetNameText() : "");
        int iPrice = pkPart ? pkPart->Price : 0;
        if (pkSlot->Label != 0) {
            SetText(Numbered("cout", h), GetLocalString(pkSlot->Label));
            SetText(Numbered("autre", h), std::to_string(iPrice) + " $");
        } else {
            SetText(Numbered("cout", h), std::to_string(iPrice) + " $");
            SetText(Numbered("autre", h), "");
        }
    }
    m_pkChoices->Refresh(true);
    UpdateBuyButton();
}

void CCareerGameType::UpdateBuyButton()
{
    const KartRecord* pkPlayer = GetPlayerRecord();
    int iChoice = m_pkChoices ? m_pkChoices->GetSelection() : -1;
    int iEntry = PurchaseEntry(m_iPurchasePage, iChoice);
    const CKartPart* pkPart = GetShopPart(iEntry);
    // Only an offer the page shows can be bought.
    if (!pkPart || !pkPlayer || !m_abSlotShown[iChoice]) {
        Activate(BUY_BUTTON, false);
        return;
    }
    int iId = pkPart->KartPartId;
    bool bOn = true;
    if (iId >= PART_CROWN_78 && iId <= PART_CROWN_85) {
        // One crown of each size at most.
        bOn = pkPlayer->Crown.KartPartId != iId &&
              std::none_of(pkPlayer->SpareCrowns.begin(), pkPlayer->SpareCrowns.end(),
                           [iId](const CCrownPart& kCrown) { return kCrown.KartPartId == iId; });
    } else if (iId == PART_FRONT_PIPE) {
        bOn = !pkPlayer->FrontTorsionPipe && pkPlayer->BackFrontTorsionPipeCount == 0;
    } else if (iId == PART_BACK_PIPE) {
        bOn = !pkPlayer->BackTorsionPipe && pkPlayer->BackBackTorsionPipeCount == 0;
    }
    Activate(BUY_BUTTON, bOn);
}

void CCareerGameType::UpdatePartsPurchase()
{
    if (m_pkChoices)
        m_pkChoices->Refresh(false);
}
