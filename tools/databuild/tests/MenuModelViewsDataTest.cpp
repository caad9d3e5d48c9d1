// Every 3-D model view of the shipped menu screens, with each model its screen puts in it,
// turned through a few seconds of the menu clock: seen by the menu camera (origin, looking
// along +x, y up, right +z, frustum 0.55 by 0.41 at distance 1, near 2), the model's bound
// stays beyond the near plane and inside the rectangle of its control, and fills a fair
// part of it. And one screen drawn through the menu driver: the model in front of its
// control's panel.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/render/NiCamera.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/career/CKartPart.h"
#include "game/career/ShopLayout.h"
#include "game/gui/ActionRotate3DObject.h"
#include "game/gui/BaseGUI.h"
#include "game/gui/Button.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CMenuServices.h"
#include "game/gui/GuiRegistration.h"
#include "game/sampledata/SamplePartModelBuilder.h"
#include "game/scene/CMenuKartModels.h"
#include "tools/databuild/tests/DataSetSupport.h"

using namespace dataset;

namespace {

constexpr float HALF_WIDTH = 0.55f;
constexpr float HALF_HEIGHT = 0.41f;
constexpr float NEAR_PLANE = 2.0f;

struct Rect {
    float x0, y0, x1, y1;
};

// The screen box of the model's bound at a few clock times, checked against the control's
// rectangle. Empty when it fits; the reason otherwise.
std::string CheckFit(ActionRotate3DObject& kView, const Rect& kControl)
{
    std::ostringstream kWhy;
    Rect kSeen{1e9f, 1e9f, -1e9f, -1e9f};
    for (float t : {0.0f, 0.7f, 1.3f, 2.1f, 2.9f, 3.6f, 5.0f}) {
        kView.Tick(t);
        const NiBoundSphere* pkBound = kView.GetModel()->GetWorldBound();
        const NiVec3 c = pkBound->centre;
        const float r = pkBound->radius;
        if (c.x - r <= NEAR_PLANE) {
            kWhy << "bound reaches the near plane (depth " << c.x << ", radius " << r << ")";
            return kWhy.str();
        }
        // The sphere's outline seen from the eye, as a box (a little wide, never too small).
        const float fSpread = r / std::sqrt(c.x * c.x - r * r);
        const float u0 = ((c.z / c.x - fSpread) + HALF_WIDTH) / (2 * HALF_WIDTH);
        const float u1 = ((c.z / c.x + fSpread) + HALF_WIDTH) / (2 * HALF_WIDTH);
        const float v0 = ((c.y / c.x - fSpread) + HALF_HEIGHT) / (2 * HALF_HEIGHT);
        const float v1 = ((c.y / c.x + fSpread) + HALF_HEIGHT) / (2 * HALF_HEIGHT);
        kSeen = {std::min(kSeen.x0, u0), std::min(kSeen.y0, v0), std::max(kSeen.x1, u1), std::max(kSeen.y1, v1)};
    }
    const float e = 0.01f;
    const bool bInside = kSeen.x0 >= kControl.x0 - e && kSeen.x1 <= kControl.x1 + e && kSeen.y0 >= kControl.y0 - e &&
                         kSeen.y1 <= kControl.y1 + e;
    const float fFill = std::max((kSeen.x1 - kSeen.x0) / (kControl.x1 - kControl.x0),
                                 (kSeen.y1 - kSeen.y0) / (kControl.y1 - kControl.y0));
    if (!bInside || fFill < 0.3f)
        kWhy << "model seen at x " << kSeen.x0 << ".." << kSeen.x1 << ", y " << kSeen.y0 << ".." << kSeen.y1
             << "; control at x " << kControl.x0 << ".." << kControl.x1 << ", y " << kControl.y0 << ".."
             << kControl.y1;
    return kWhy.str();
}

Rect RectOf(const BaseGUI& kControl)
{
    return {kControl.GetX(), kControl.GetY(), kControl.GetX() + kControl.GetWidth(),
            kControl.GetY() + kControl.GetHeight()};
}

TEST_F(DataSet, MenuModelsAreSeenInsideTheirControls)
{
    NamedTextures kTextures;
    CMenuKartModels kKarts(&kTextures);
    ASSERT_TRUE(ReadShopLayout());
    const ShopLayout& kShop = GetShopLayout();
    {
        CMenuDriver kDriver;
        auto Open = [&](const char* pcScript, const char* pcContainer) {
            kDriver.RequestScript(pcScript, pcContainer, true);
            kDriver.PerformPendingScript();
        };
        // A model given by file or by node, checked in the named control's view.
        auto CheckFile = [&](const char* pcControl, const std::string& kFile, float fScale) {
            SCOPED_TRACE(std::string(pcControl) + " with " + kFile);
            ActionRotate3DObject* pkView = FirstIdleModelView(pcControl);
            BaseGUI* pkControl = FindMenuControl<BaseGUI>(pcControl);
            ASSERT_TRUE(pkView && pkControl);
            if (fScale > 0.0f)
                pkView->FindProperty("scale")->SetFloat(fScale);
            pkView->SetModelFile(kFile);
            ASSERT_TRUE(pkView->GetModel());
            EXPECT_EQ(CheckFit(*pkView, RectOf(*pkControl)), "");
        };
        auto CheckNode = [&](const char* pcControl, NiNode* pkModel) {
            SCOPED_TRACE(pcControl);
            ActionRotate3DObject* pkView = FirstIdleModelView(pcControl);
            BaseGUI* pkControl = FindMenuControl<BaseGUI>(pcControl);
            ASSERT_TRUE(pkView && pkControl && pkModel);
            pkView->SetModel(pkModel);
            ASSERT_TRUE(pkView->GetModel());
            EXPECT_EQ(CheckFit(*pkView, RectOf(*pkControl)), "");
            pkView->SetModel(nullptr);
        };

        // Season end: the trophy of each place.
        Open("menu_championship_change_category.txt", "container_championship_change_category");
        for (const char* pcControl : {"change_trophy", "stay250_trophy", "champion_trophy"})
            for (const char* pcTrophy : {"data/menus/gold.nif", "data/menus/silver.nif", "data/menus/bronze.nif"})
                CheckFile(pcControl, pcTrophy, 0.0f);

        // Workshop: every part model, new and worn, at the largest workshop scale.
        Open("menu_carriere_pieces.txt", "container_carriere_pieces");
        const float fWorkshopScale =
            *std::max_element(std::begin(kShop.WorkshopScale), std::end(kShop.WorkshopScale));
        for (const std::string& kFile : PartModelFiles())
            CheckFile("mesh", kFile, fWorkshopScale);

        // Kart set-up: the pilot and each class's kart; adjustments: each class's kart.
        Open("menu_carriere_config_kart.txt", "container_carriere_config_kart");
        CheckNode("carriere_perso_preview", kKarts.GetModel(CMenuKartModels::PILOT));
        for (int c = 0; c < 3; ++c)
            CheckNode("carriere_kart_preview", kKarts.GetModel(c));
        Open("menu_carriere_ajustement.txt", "container_carriere_ajustement");
        for (int c = 0; c < 3; ++c)
            CheckNode("Rectangle-Ajustement", kKarts.GetModel(c));

        // Parts shop: each offer of each page where the purchase screen puts it.
        Open("menu_carriere_magasin.txt", "container_carriere_magasin");
        for (int p = 0; p < SHOP_PAGE_COUNT; ++p)
            for (int h = 0; h < SHOP_SLOTS_PER_PAGE; ++h) {
                const ShopSlotRecord& kSlot = kShop.Slots[p][h];
                if (kSlot.Model == SHOP_EMPTY_SLOT)
                    continue;
                SCOPED_TRACE("shop page " + std::to_string(p) + " slot " + std::to_string(h));
                const std::string kChoice = "choix" + std::to_string(h % 4);
                ActionRotate3DObject* pkView = FirstIdleModelView(kChoice);
                BaseGUI* pkChoice = FindMenuControl<BaseGUI>(kChoice);
                ASSERT_TRUE(pkView && pkChoice);
                const ShopPageRecord& kPage = kShop.Pages[p];
                const float fX = kSlot.X + kPage.ChoiceX;
                const float fY = kSlot.Y + kPage.ChoiceY;
                pkView->FindProperty("x")->SetFloat((kSlot.OffsetX + kSlot.X - 0.5f) * kShop.ModelScaleX);
                pkView->FindProperty("y")->SetFloat((kSlot.OffsetY + kSlot.Y - 0.5f) * kShop.ModelScaleY);
                pkView->FindProperty("scale")->SetFloat(kSlot.Scale);
                pkView->SetModelFile(kSlot.Model);
                ASSERT_TRUE(pkView->GetModel()) << kSlot.Model;
                EXPECT_EQ(CheckFit(*pkView, {fX, fY, fX + pkChoice->GetWidth(), fY + pkChoice->GetHeight()}), "");
            }
        kDriver.Stop();
    }
    UnregisterGuiScriptClasses();
}

}  // namespace

namespace {

// The workshop screen through the menu driver on the GL back end: the part's model is
// drawn in front of its control's translucent panel, not dimmed by it.
TEST_F(DataSet, MenuModelIsDrawnInFrontOfItsPanel)
{
    constexpr int kW = 200;
    constexpr int kH = 150;
    d3dtest::RendererFixture kFix(d3d7::Backend::OpenGL, 3, kW, kH);
    ASSERT_TRUE(kFix.m_spRender);
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(kFix.m_spRender);
    NiRef<NiNode> spRoot = new NiNode;
    std::vector<std::uint32_t> kWith, kBare, kEmpty;
    {
        CMenuDriver kDriver;
        kDriver.SetRenderTargets(spCamera, kFix.m_spRender, spRoot);
        kDriver.Start();
        kDriver.RequestScript("menu_carriere_pieces.txt", "container_carriere_pieces", true);
        kDriver.PerformPendingScript();
        auto* pkMesh = FindMenuControl<Button>("mesh");
        ActionRotate3DObject* pkView = FirstIdleModelView("mesh");
        ASSERT_TRUE(pkMesh && pkView);
        // The menu clock stands still between the pictures: each frame the same turn. A few
        // frames each, so that the model follows what the previous frame left drawn last.
        auto Picture = [&](std::vector<std::uint32_t>& kOut) {
            for (int i = 0; i < 3; ++i)
                kDriver.Update(0.0f);
            int w = 0;
            int h = 0;
            ASSERT_TRUE(d3d7::ReadPresentedImage(kOut, w, h));
            ASSERT_EQ(w * h, kW * kH);
        };
        pkView->SetModelFile("data/menus/ph_chassis_neuf_05.nif");
        ASSERT_TRUE(pkView->GetModel());
        Picture(kWith);
        // The panel moved off the screen; the model stays where its view puts it.
        pkMesh->SetPosition(-2.0f, -2.0f, pkMesh->GetZ());
        Picture(kBare);
        pkView->SetModelFile("data/menus/no_such_model.nif");
        Picture(kEmpty);
        kDriver.Stop();
    }
    UnregisterGuiScriptClasses();
    spCamera->SetScene(nullptr);
    // The model shows (the picture without it differs), and where it is drawn the panel
    // changes nothing.
    int iModel = 0;
    int iCovered = 0;
    for (size_t i = 0; i < kWith.size(); ++i) {
        if ((kBare[i] & 0xFFFFFF) == (kEmpty[i] & 0xFFFFFF))
            continue;
        ++iModel;
        iCovered += (kWith[i] & 0xFFFFFF) != (kBare[i] & 0xFFFFFF) ? 1 : 0;
    }
    EXPECT_GT(iModel, 80);
    EXPECT_EQ(iCovered, 0) << "of " << iModel << " model pixels";
    Lines().clear();  // the missing model file was asked for on purpose
}

}  // namespace
