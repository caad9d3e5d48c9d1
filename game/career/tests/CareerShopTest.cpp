// The career's parts: the shop list and purchases, installs as exchanges, the workshop's
// rows, sales and repairs, the purchase pages of the shop layout, and the adjustments.
#include "game/career/tests/CareerGameTestSupport.h"

#include "engine/core/NiNode.h"

#include "game/shell/GlobalScriptManager.h"
#include "game/shell/ScriptBinding.h"
#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

using namespace career_test;

namespace {

using Lines = std::vector<std::string>;

} // namespace

TEST_F(CareerGameTest, ShopListOrderAndPurchases)
{
    NewCareer();
    Career().BuildShopList();
    ASSERT_EQ(Career().ShopListSize(), 20);
    const int aiIds[20] = {0, 1, 2, 0, 1, 2, 6, 6, 20, 21, 12, 13, 14, 15, 16, 17, 18, 19, 3, 9};
    const int aiKinds[20] = {0, 0, 0, 1, 1, 1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7, 8};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Career().GetShopPart(i)->KartPartId, aiIds[i]) << i;
        EXPECT_EQ(Career().GetShopKind(i), aiKinds[i]) << i;
    }
    // Exact cash is enough; the purchase takes the price without a statement line.
    int iPrice = Career().GetShopPart(18)->Price;
    Player().Cash = iPrice;
    EXPECT_TRUE(Career().CanAfford(18));
    Player().Cash = iPrice - 1;
    EXPECT_FALSE(Career().CanAfford(18));
    Player().Cash = iPrice;
    Career().BuyPart(18);
    EXPECT_EQ(Player().Cash, 0);
    EXPECT_EQ(Player().SpareEngines.size(), 1u);
    EXPECT_TRUE(Player().EarningTexts.empty());
    Career().BuyPart(8);
    EXPECT_EQ(Player().BackFrontTorsionPipeCount, 1);
    EXPECT_FALSE(Player().FrontTorsionPipe);
}

TEST_F(CareerGameTest, InstallsExchangePartsAndLoseNone)
{
    NewCareer();
    KartRecord& k = Player();
    k.FrontTires.Pressure = 1.3f;
    CTirePart kSoft = GetTirePrototype(1);
    kSoft.Damage = 20.0f;
    kSoft.Pressure = 0.8f;
    k.SpareFrontTires.push_back(kSoft);
    Career().InstallSparePart(SHOP_FRONT_TIRES, 0);
    EXPECT_EQ(k.FrontTires.KartPartId, 1);
    EXPECT_EQ(k.FrontTires.Damage, 20.0f);
    EXPECT_FLOAT_EQ(k.FrontTires.Pressure, 1.3f);
    ASSERT_EQ(k.SpareFrontTires.size(), 1u);
    EXPECT_EQ(k.SpareFrontTires[0].KartPartId, 0);
    Career().InstallSparePart(SHOP_FRONT_TIRES, 0);
    EXPECT_EQ(k.FrontTires.KartPartId, 0);
    EXPECT_FLOAT_EQ(k.FrontTires.Pressure, 1.3f);

    k.RearBrake.Percent = 70.0f;
    k.SpareRearBrakes.push_back(GetBrakePrototype(2));
    Career().InstallSparePart(SHOP_REAR_BRAKE, 0);
    EXPECT_EQ(k.RearBrake.KartPartId, GetBrakePrototype(2).KartPartId);
    EXPECT_FLOAT_EQ(k.RearBrake.Percent, 70.0f);
    EXPECT_EQ(k.SpareRearBrakes.size(), 1u);

    k.Frame.Rigidity = 35.0f;
    k.SpareFrames.push_back(GetFramePrototype(1));
    Career().InstallSparePart(SHOP_FRAME, 0);
    EXPECT_EQ(k.Frame.KartPartId, GetFramePrototype(1).KartPartId);
    EXPECT_FLOAT_EQ(k.Frame.Rigidity, 35.0f);

    k.SpareCrowns.push_back(GetCrownPrototype(0));
    Career().InstallSparePart(SHOP_CROWN, 0);
    EXPECT_EQ(k.Crown.KartPartId, PART_CROWN_78);
    EXPECT_EQ(k.SpareCrowns[0].KartPartId, PART_CROWN_78 + DEFAULT_CROWN_INDEX);
    // An index outside the stock changes nothing.
    Career().InstallSparePart(SHOP_ENGINE, 3);
    EXPECT_TRUE(k.SpareEngines.empty());

    // Pipes go by count: fitting lowers it, the row after the spares takes the pipe off.
    k.BackFrontTorsionPipeCount = 1;
    Career().InstallSparePart(SHOP_FRONT_PIPE, 0);
    EXPECT_TRUE(k.FrontTorsionPipe);
    EXPECT_EQ(k.BackFrontTorsionPipeCount, 0);
    Career().InstallSparePart(SHOP_FRONT_PIPE, 0);
    EXPECT_FALSE(k.FrontTorsionPipe);
    EXPECT_EQ(k.BackFrontTorsionPipeCount, 1);
}

TEST_F(CareerGameTest, WorkshopRowsSalesAndRepairs)
{
    NewCareer();
    KartRecord& k = Player();
    CEnginePart kWorn = WornEngine();
    k.SpareEngines.push_back(kWorn);
    CEnginePart kDead = kWorn;
    kDead.Damage = 60.0f;
    k.SpareEngines.push_back(kDead);
    k.Cash = 1000000;
    Career().FillCareerPartsList();
    // The kind selector shows the nine kinds; engines are kind 7.
    Career().HandleShopRequest(5000);
    Career().HandleShopRequest(5000);
    EXPECT_EQ(m_kMenus.GetText("dest"), "Engine");
    EXPECT_EQ(m_kMenus.GetRows("piece_selectionnee_liste"), Lines{"part3|100%|-"});
    Lines kSpares = m_kMenus.GetRows("career_pieces_list");
    ASSERT_EQ(kSpares.size(), 2u);
    EXPECT_EQ(kSpares[0], "part3|60%|" + std::to_string(kWorn.GetRepairCost()) + "$");

    // The installed part can be neither sold nor repaired.
    Career().UpdateWorkshopSelection();
    EXPECT_FALSE(m_kMenus.GetControl("Vendre")->bActivated);
    EXPECT_FALSE(m_kMenus.GetControl("Installer")->bActivated);
    // The first spare: worn model, sale price 200 (single precision).
    m_kMenus.FindList("career_pieces_list")->SelectRow(0);
    Career().UpdateWorkshopSelection();
    EXPECT_TRUE(m_kMenus.GetControl("Vendre")->bActivated);
    EXPECT_TRUE(m_kMenus.GetControl("Reparer")->bActivated);
    EXPECT_EQ(m_kMenus.GetControl("mesh")->kModelFile, kWorn.GetWornModel());
    Career().HandleShopRequest(7004);
    EXPECT_EQ(m_kMenus.GetAlertCode(), ALERT_SALE_QUESTION);
    EXPECT_EQ(Career().m_iPendingSalePrice, 200);
    EXPECT_TRUE(Logged("ShowAlertPopup(1, Sell the sale3, Sell for 200$ ?, )"));
    int iCash = k.Cash;
    SellSelectedCareerPart();
    MarkCareerSaleAnswered();
    EXPECT_EQ(k.Cash, iCash + 200);
    ASSERT_EQ(k.SpareEngines.size(), 1u);
    // The workshop opens again on the kind it showed.
    Career().FillCareerPartsList();
    EXPECT_EQ(m_kMenus.GetText("dest"), "Engine");
    Career().UpdateWorkshopSelection();

    // Worn 60 % or more: worth nothing, texts 301 and 302.
    m_kMenus.FindList("career_pieces_list")->SelectRow(0);
    Career().UpdateWorkshopSelection();
    Career().HandleShopRequest(7004);
    EXPECT_EQ(Career().m_iPendingSalePrice, 0);
    EXPECT_TRUE(Logged("ShowAlertPopup(1, Worthless, Nobody pays, )"));

    // A repair takes its cost and leaves the part new.
    int iCost = k.SpareEngines[0].GetRepairCost();
    k.Cash = iCost;
    Career().HandleShopRequest(7005);
    EXPECT_EQ(k.Cash, 0);
    EXPECT_EQ(k.SpareEngines[0].Damage, 0.0f);
}

TEST_F(CareerGameTest, WorkshopPipesAndThe100ccBrakes)
{
    NewCareer();
    Player().BackBackTorsionPipeCount = 1;
    Player().BackTorsionPipe = true;
    Career().FillCareerPartsList();
    Career().ShowPartsOfKind(SHOP_BACK_PIPE);
    EXPECT_EQ(m_kMenus.GetRows("piece_selectionnee_liste"), Lines{"part21|-|-"});
    EXPECT_EQ(m_kMenus.GetRows("career_pieces_list"), Lines{"part21|-|-"});
    Career().UpdateWorkshopSelection();
    EXPECT_TRUE(m_kMenus.GetControl("Installer")->bActivated);
    EXPECT_EQ(m_kMenus.GetText("Installer#label0"), "Remove");
    Career().HandleShopRequest(7003);
    EXPECT_FALSE(Player().BackTorsionPipe);
    EXPECT_EQ(Player().BackBackTorsionPipeCount, 2);
    EXPECT_EQ(m_kMenus.GetRows("piece_selectionnee_liste"), Lines{"None|-|-"});

    // A 100cc kart has no front brake: the kind selector steps over it both ways.
    Career().ShowPartsOfKind(SHOP_REAR_TIRES);
    Career().GetSelector(0)->Attach("", SHOP_REAR_TIRES, 0, false);
    Career().HandleShopRequest(5001);
    EXPECT_EQ(m_kMenus.GetText("dest"), "RB");
    Career().HandleShopRequest(5000);
    EXPECT_EQ(m_kMenus.GetText("dest"), "RT");
}

TEST_F(CareerGameTest, PurchasePagesFollowTheClassAndTheStock)
{
    NewCareer();
    ASSERT_TRUE(GetShopLayout().Valid);
    Player().Cash = 1000000;
    // 100cc brakes: one offer, the rear brake, already chosen, placed as the frame's.
    Career().ShowPartsPurchase(1, false, true);
    EXPECT_EQ(m_kMenus.GetText("description0"), "");
    EXPECT_EQ(m_kMenus.GetText("description1"), "part6");
    const ShopLayout& kLayout = GetShopLayout();
    EXPECT_FLOAT_EQ(m_kMenus.GetControl("choix1")->afPosition[0],
                    kLayout.Slots[5][0].X + kLayout.Pages[5].ChoiceX);
    EXPECT_TRUE(Logged("RadioGroup.Refresh(choix1, 1)"));
    Career().HandleShopRequest(7002);
    EXPECT_EQ(Player().SpareRearBrakes.size(), 1u);

    // Crowns: one of each size; the fitted one cannot be bought again.
    Career().ShowPartsPurchase(3, false, true);
    Career().HandleShopRequest(6000 + DEFAULT_CROWN_INDEX);
    EXPECT_FALSE(m_kMenus.GetControl("piton_career_acheter")->bActivated);
    Career().HandleShopRequest(6000);
    EXPECT_TRUE(m_kMenus.GetControl("piton_career_acheter")->bActivated);
    Career().HandleShopRequest(7002);
    EXPECT_FALSE(m_kMenus.GetControl("piton_career_acheter")->bActivated);
    // The second half of the crown page.
    Career().HandleShopRequest(7001);
    EXPECT_EQ(m_kMenus.GetText("description0"), "");
    EXPECT_EQ(m_kMenus.GetText("description4"), "part16");

    // Pipes: one of each.
    Career().ShowPartsPurchase(2, false, true);
    EXPECT_TRUE(m_kMenus.GetControl("piton_career_acheter")->bActivated);
    Career().HandleShopRequest(7002);
    EXPECT_FALSE(m_kMenus.GetControl("piton_career_acheter")->bActivated);

    // Not enough cash: alert 1204, nothing bought.
    Player().Cash = 0;
    Career().ShowPartsPurchase(0, false, true);
    Career().HandleShopRequest(7002);
    EXPECT_EQ(m_kMenus.GetAlertCode(), ALERT_PURCHASE_REFUSED);
    EXPECT_TRUE(Player().SpareFrontTires.empty());
    // A slot with a label shows it where the price would stand.
    EXPECT_EQ(m_kMenus.GetText("cout0"), "FT");
    EXPECT_EQ(m_kMenus.GetText("autre0"), std::to_string(GetTirePrototype(0).Price) + " $");

    // 125cc: the engine page shows the 125 engine alone, chosen.
    Description().CurrentCircuit = 3;
    Career().ShowPartsPurchase(4, false, true);
    EXPECT_EQ(m_kMenus.GetText("description0"), "");
    EXPECT_EQ(m_kMenus.GetText("description1"), "part4");
    EXPECT_EQ(m_kMenus.GetText("description2"), "");
    EXPECT_TRUE(Logged("RadioGroup.Refresh(choix1, 1)"));
}

TEST_F(CareerGameTest, The100ccRearBrakeStandsWhereTheFrameStandsAsABrake)
{
    // The offers' model views, looked up by the choice buttons' names.
    for (int h = 0; h < SHOP_SLOTS_PER_PAGE; ++h)
        m_kMenus.AddControl("choix" + std::to_string(h), CRecordingMenuServices::KIND_MODEL_VIEW);
    NewCareer();
    ASSERT_TRUE(GetShopLayout().Valid);
    Career().ShowPartsPurchase(1, false, true);
    const ShopLayout& kLayout = GetShopLayout();
    const ShopSlotRecord& kBrake = kLayout.Slots[1][1];
    const ShopSlotRecord& kFrame = kLayout.Slots[5][0];
    ASSERT_NE(kBrake.Model, kFrame.Model);
    const CRecordingMenuServices::Control* pkView = m_kMenus.GetControl("choix1");
    ASSERT_NE(pkView, nullptr);
    EXPECT_EQ(pkView->kModelFile, kBrake.Model);
    EXPECT_FLOAT_EQ(pkView->kValues.at("scale"), kBrake.Scale);
    EXPECT_FLOAT_EQ(pkView->kValues.at("x"), (kFrame.OffsetX + kFrame.X - 0.5f) * kLayout.ModelScaleX);
    EXPECT_FLOAT_EQ(pkView->kValues.at("y"), (kFrame.OffsetY + kFrame.Y - 0.5f) * kLayout.ModelScaleY);
}

TEST_F(CareerGameTest, ShopLayoutReading)
{
    // Model names are cut to 39 characters, a name with 125 masks the slot to 125cc, a
    // label that is not a number reads as 1.
    std::string kText = ReadFile(SHOP_LAYOUT_PATH);
    std::string kLong = "data/menus/" + std::string(60, 'm') + "125.nif";
    std::size_t uiAt = kText.find("data/menus/pneu_neuf_base01.nif");
    kText.replace(uiAt, std::string("data/menus/pneu_neuf_base01.nif 0.9 0.05 0.10 310").size(),
                  kLong + " 0.9 0.05 0.10 x12");
    WriteFile(SHOP_LAYOUT_PATH, kText);
    ASSERT_TRUE(ReadShopLayout());
    const ShopSlotRecord& kSlot = GetShopLayout().Slots[0][0];
    EXPECT_EQ(kSlot.Model.size(), SHOP_MODEL_NAME_MAX);
    EXPECT_EQ(kSlot.CategoryMask, SHOP_MASK_ALL);
    EXPECT_EQ(kSlot.Label, 1);
    EXPECT_EQ(GetShopLayout().Slots[4][1].CategoryMask, SHOP_MASK_125CC);
    EXPECT_FLOAT_EQ(GetShopLayout().WorkshopScale[8], 0.8f);

    // A short or missing file: no offers and a log line.
    for (const char* pcText : std::initializer_list<const char*>{"1.0 1.0 W 0 0 W 0 0 TYRES 0 0", nullptr}) {
        if (pcText)
            WriteFile(SHOP_LAYOUT_PATH, pcText);
        else
            std::remove(SHOP_LAYOUT_PATH);
        std::string kLog;
        KartDebugSink kPrevious = KartSetDebugOutputSink([&kLog](const char* pc) { kLog += pc; });
        NewCareer();
        KartSetDebugOutputSink(kPrevious);
        EXPECT_NE(kLog.find("LOAD ERROR: data/scripts/shop.txt"), std::string::npos);
        EXPECT_FALSE(GetShopLayout().Valid);
        Career().ShowPartsPurchase(0, false, true);
        for (int h = 0; h < SHOP_SLOTS_PER_PAGE; ++h)
            EXPECT_EQ(m_kMenus.GetText("description" + std::to_string(h)), "");
        EXPECT_FALSE(m_kMenus.GetControl("piton_career_acheter")->bActivated);
    }
}

TEST_F(CareerGameTest, SlotsWhoseEntryLiesPastTheShopListAreHidden)
{
    // The frame page's second slot would be entry 20: the layout names a model there.
    std::string kText = ReadFile(SHOP_LAYOUT_PATH);
    std::size_t uiFrame = kText.find("FRAME");
    std::size_t uiEnd = kText.find("END", uiFrame);
    kText.replace(uiEnd, 3, "data/menus/ph_chassis_neuf_05.nif");
    WriteFile(SHOP_LAYOUT_PATH, kText);
    NewCareer();
    Career().ShowPartsPurchase(5, false, true);
    EXPECT_EQ(m_kMenus.GetText("description0"), "part9");
    EXPECT_EQ(m_kMenus.GetText("description1"), "");
    EXPECT_EQ(Career().PurchaseEntry(5, 1), -1);
}

TEST_F(CareerGameTest, AdjustmentSelectorsStepClampAndStore)
{
    LoadStrings(CareerStrings() + "15,bar\n16,mm\n26,psi\n");
    int iSystem = 1;
    GetGlobalScriptManager()->AddProperty("MeasurementSystem", ScriptBinding::BindInt(&iSystem));
    NewCareer();
    Description().CurrentCircuit = 3;
    Career().ShowKartAdjustments();
    // Imperial pressure: shown 14.5 psi, stored 1.0.
    EXPECT_EQ(m_kMenus.GetText("partsChangeFrontPressure"), "14.5psi");
    EXPECT_FLOAT_EQ(Player().FrontTires.Pressure, 1.0f);
    // Brake balance from its default: stepping back raises the front share (the split display).
    Career().HandleShopRequest(5022);
    for (int i = 0; i < 4; ++i)
        Career().HandleShopRequest(5020);
    EXPECT_FLOAT_EQ(Player().FrontBrake.Percent, 70.0f);
    EXPECT_FLOAT_EQ(Player().RearBrake.Percent, 30.0f);
    EXPECT_EQ(m_kMenus.GetText("partsBrakeRatio"), " 70/30 ");
    // Weight 40 shown stores 60.
    Career().HandleShopRequest(5031);
    Career().HandleShopRequest(5031);
    EXPECT_FLOAT_EQ(Player().Frame.Percent, 60.0f);
    // Spacing clamps at 1140 in front, 1160 at the rear.
    for (int i = 0; i < 20; ++i) {
        Career().HandleShopRequest(5051);
        Career().HandleShopRequest(5061);
    }
    EXPECT_FLOAT_EQ(Player().Frame.WheelSpacingFront, 1140.0f);
    EXPECT_FLOAT_EQ(Player().Frame.WheelSpacingBack, 1160.0f);
    // The default is the class's catalogue value.
    Player().FrontTires.Pressure = 1.5f;
    Career().ShowKartAdjustments();
    Career().HandleShopRequest(5002);
    EXPECT_FLOAT_EQ(Player().FrontTires.Pressure, GetTirePrototype(1).Pressure);
    EXPECT_TRUE(Career().Unsaved);
    EXPECT_TRUE(m_kMenus.GetControl("partsBrakeRatio")->bActivated);
    // 100cc: the brake controls are inactive.
    Description().CurrentCircuit = 0;
    Career().ShowKartAdjustments();
    EXPECT_FALSE(m_kMenus.GetControl("default_braking")->bActivated);
    GetGlobalScriptManager()->RemoveProperty("MeasurementSystem");
}

TEST_F(CareerGameTest, AdjustmentPreviewTakesTheClassKartOnce)
{
    NiRef<NiNode> aspKarts[3] = {new NiNode, new NiNode, new NiNode};
    for (int i = 0; i < 3; ++i)
        m_kMenus.SetMenuKartModel(i, aspKarts[i]);
    NewCareer();
    m_kMenus.AddControl("Rectangle-Ajustement", CRecordingMenuServices::KIND_MODEL_VIEW);
    // 125cc: the preview gets that class's kart, and keeps it when the screen opens again
    // in another class.
    Description().CurrentCircuit = 3;
    Career().ShowKartAdjustments();
    EXPECT_EQ(m_kMenus.GetControl("Rectangle-Ajustement")->pkModel, aspKarts[1].Get());
    Description().CurrentCircuit = 0;
    Career().ShowKartAdjustments();
    EXPECT_EQ(m_kMenus.GetControl("Rectangle-Ajustement")->pkModel, aspKarts[1].Get());
    // Past the last circuit the 250cc kart stands in (never the pilot, the models' fourth).
    m_kMenus.AddControl("Rectangle-Ajustement", CRecordingMenuServices::KIND_MODEL_VIEW);
    Description().CurrentCircuit = Description().CircuitCount();
    Career().ShowKartAdjustments();
    EXPECT_EQ(m_kMenus.GetControl("Rectangle-Ajustement")->pkModel, aspKarts[2].Get());
    // Without menu models the preview stays empty.
    m_kMenus.AddControl("Rectangle-Ajustement", CRecordingMenuServices::KIND_MODEL_VIEW);
    m_kMenus.SetMenuKartModel(0, nullptr);
    Description().CurrentCircuit = 0;
    Career().ShowKartAdjustments();
    EXPECT_EQ(m_kMenus.GetControl("Rectangle-Ajustement")->pkModel, nullptr);
}
