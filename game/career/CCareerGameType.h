// CCareerGameType: the career. It runs the 100cc, 125cc and 250cc championship seasons of
// the career tables one after another, and the economy around them: entry fees, prizes,
// market value and sponsors, amateur events between championship races, the parts shop
// and workshop, and the kart adjustments. The career screens (menu scripts) call the
// operations below through their idle actions and requests; they fill the screens through
// the menu services.
#pragma once

#include "game/career/CAmateurEventGenerator.h"
#include "game/career/CSoloGameType.h"
#include "game/career/CSponsorTable.h"
#include "game/career/CareerTables.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKartPart;
class IOptionSelector;
class IRadioGroup;
class IListPair;

constexpr int CAREER_SELECTOR_COUNT = 10;
// Alerts of the career.
constexpr int ALERT_NOT_ENOUGH_CASH = 1004;
constexpr int ALERT_PURCHASE_REFUSED = 1204;
constexpr int ALERT_SALE_QUESTION = 1205;
// The workshop reopens on the kind it showed when its kind carries this mark.
constexpr int WORKSHOP_REOPEN_MARK = 0xF000;
// No workshop row has this selection.
constexpr int WORKSHOP_NO_SELECTION = -69;

// String-table numbers of the career.
enum CareerText : int {
    TEXT_NO_SPONSOR = 7,
    TEXT_NOT_ENOUGH_CASH = 300,
    TEXT_SALE_WORTHLESS_TITLE = 301,
    TEXT_SALE_WORTHLESS = 302,
    TEXT_SALE_TITLE = 303,
    TEXT_SALE_QUESTION = 304,
    TEXT_NO_PART = 305,
    TEXT_INSTALL = 306,
    TEXT_REMOVE = 307,
    TEXT_WORKSHOP_KIND_FIRST = 310,
    TEXT_AMATEUR_FEE = 420,
    TEXT_EARNINGS_TOTAL = 421,
    TEXT_ENTRY_FEE = 525
};

// Kinds of the shop list (and of the workshop).
enum ShopKind : int {
    SHOP_FRONT_TIRES = 0,
    SHOP_REAR_TIRES = 1,
    SHOP_FRONT_BRAKE = 2,
    SHOP_REAR_BRAKE = 3,
    SHOP_FRONT_PIPE = 4,
    SHOP_BACK_PIPE = 5,
    SHOP_CROWN = 6,
    SHOP_ENGINE = 7,
    SHOP_FRAME = 8
};

// Plays the cash-register sound through the sound driver when there is one.
void PlayCashRegister();
// How many times it was asked for (the tests read it).
int GetCashRegisterCount();

class CCareerGameType : public CSoloGameType {
public:
    // With bNewGame: three seasons of circuits from the career tables, seven computer
    // pilots, the starting cash, the player's parts and an empty amateur offer. Without:
    // only the tables (a saved game fills the rest).
    explicit CCareerGameType(bool bNewGame);
    ~CCareerGameType() override;

    // --- The game type's operations.
    void StartRun(int iRunKind, bool bKeepStage) override;
    void FinishRace(bool bCompleted) override;
    bool IsCareerGame() const override { return true; }
    bool UsesQualifyingGrid() const override { return false; }
    int GetNotQualifiedAlertCode() const override;
    void CheckCategoryChange(bool bFlag) override;
    void RecordQualifyingTimes(const CNetRaceResults& kResults) override;
    // The race settlement: prizes, market value, sponsors; then the computer pilots' times.
    void UpdateAIQualifyingTimes(const CNetRaceResults& kResults) override;
    void DropCurrentCircuit() override { EraseCurrentCircuit(); }
    void OnSingleRaceResults(const CNetRaceResults& kResults) override;
    void BuildGridFromQualifying() override;
    // The career screen of the race stage.
    void ShowCareerMenu() override;
    // A sponsor screen waits: it opens; otherwise the menus' previous screen.
    void ShowPreviousMenu() override;

    // --- Circuits and money.
    // After a saved game filled the description: each circuit takes the next race row of
    // its class whose track and layout it has; a circuit that matches none is an amateur
    // one (-1).
    void RebuildCircuitRows();
    void EraseCurrentCircuit();
    // The selected amateur event as a circuit in front of the current one.
    void InsertAmateurCircuit();
    void ClearAllStatements();
    bool CanAffordEntryFee() const;
    void AddFiftyCash();
    void ToggleSponsor(int iSlot);
    void ToggleAutoWin();
    // The race row of the current circuit (null for an amateur circuit or past the end).
    const CareerRaceRow* GetCurrentRaceRow() const;
    // Whether the row after the current circuit's ends its season.
    bool IsLastRaceOfSeason() const;
    // The player's kart record (roster entry 0).
    static KartRecord* GetPlayerRecord();

    // --- Shop.
    void BuildShopList();
    bool CanAfford(int iShopIndex) const;
    void BuyPart(int iShopIndex);
    void InstallSparePart(int iKind, int iSpareIndex);
    int ShopListSize() const { return static_cast<int>(m_kShopParts.size()); }
    const CKartPart* GetShopPart(int iShopIndex) const;
    int GetShopKind(int iShopIndex) const;

    // --- Screens (CCareerScreens.cpp).
    void ShowStageTabs(const std::string& kChampionshipTab, const std::string& kAmateurTab);
    void ShowCashOnButton(const std::string& kControl);
    // The offers (drawn when none is), the class's name, the selected event and the buttons.
    void FillAmateurEventList();
    void ShowAmateurEventDetails(bool bForce);
    void UpdateAmateurButtons();
    bool JoinAmateurEvent();
    void LeaveAmateurEvent();
    void ReturnAfterStandings();
    bool ShowSponsorOffer();
    void ShowRaceEntryScreen();
    // The sponsor list with the class's name.
    void ListPlayerSponsors();
    // The standings screen: cash, the class's name, the standings and the stage tabs.
    void ShowCareerStandings();
    void ShowRaceEarnings();
    void ShowSponsorChange();

    // --- Shop screens (CCareerShopScreens.cpp).
    void FillCareerPartsList();
    void ShowPartsOfKind(int iKind);
    void UpdateWorkshopSelection();
    void HandleShopRequest(int iRequest);
    void SellSelectedPart();
    // Either answer to the sale question: the workshop reopens on its kind.
    void MarkSaleAnswered();
    void ShowKartAdjustments();
    void ShowPartsPurchase(int iPage, bool bRefresh, bool bFirstHalf);
    void UpdateBuyButton();
    // The shop-list index of a purchase slot (-1 when the page has none there).
    int PurchaseEntry(int iPage, int iSlot) const;

    // Option selector i (made through the menu services when first asked; null without).
    IOptionSelector* GetSelector(int i);

    // --- Fields.
    std::unique_ptr<CSponsorTable> m_pkSponsors;
    std::unique_ptr<CAmateurEventGenerator> m_pkAmateurs;
    CAmateurOffer m_kAmateurOffer;
    // Clear: opening the amateur screen draws a new offer.
    bool m_bOfferDrawn = false;
    // The career race row of each circuit of the description (-1 for an amateur one).
    std::vector<std::int16_t> m_kCircuitRows;
    int m_iSelectedAmateur = 0;
    // The name of the track last raced, for the earnings screen.
    std::string m_kLastTrackName;

    // The workshop's state.
    int m_iWorkshopKind = 0;
    int m_iWorkshopSelection = WORKSHOP_NO_SELECTION;
    int m_iPendingSalePrice = 0;
    // Shown entries: the part (null when none) and whether it stands for a fitted pipe.
    struct WorkshopEntry {
        CKartPart* pkPart = nullptr;
        bool bInstalledPipe = false;
    };
    std::vector<WorkshopEntry> m_kWorkshopEntries;
    // The purchase page shown.
    int m_iPurchasePage = 0;
    // Which purchase slots show an offer.
    bool m_abSlotShown[8] = {};
    // The amateur row the details show (-1 none yet).
    int m_iShownAmateur = -1;

private:
    // Rebuilds the circuit row list by the same walk over the tables as a new career.
    void BuildCircuitRows(bool bAddCircuits);
    // Roster entries 1-7 take the drawn amateur pilots (records fitted for the class).
    void PutAmateurField();
    void DrawAmateurOffer();
    // The place of a roster entry in the results' order; last when it is not there.
    int FinishingPlace(const CNetRaceResults& kResults, int iSlot) const;
    void CopyFinalLists();
    void AddShopItem(const CKartPart* pkPart, int iKind);
    int PurchasePageOffset(int iPage) const;

    std::unique_ptr<IOptionSelector> m_apkSelectors[CAREER_SELECTOR_COUNT];
    std::vector<const CKartPart*> m_kShopParts;
    std::vector<int> m_kShopKinds;
    std::unique_ptr<IRadioGroup> m_pkChoices;
    std::unique_ptr<IListPair> m_pkPartLists;
    // The pipes the workshop lists (front, back): copies of the catalogue's.
    std::vector<std::unique_ptr<CKartPart>> m_kWorkshopPipes;
};

// The current game type as the career (null when it is another).
CCareerGameType* GetCareerGameType();
// The workshop's sale question was answered yes / either way (the menus' alert 1205).
void SellSelectedCareerPart();
void MarkCareerSaleAnswered();
