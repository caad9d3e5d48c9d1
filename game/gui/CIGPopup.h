// CIGPopup: the race's question box: a panel with up to three lines of text and one or two
// buttons over the race, built in code inside the container "CIGPopup". The pressed
// button's value goes to the game flow (-1 back, 0 yes, 1 no) and the popup closes.
#pragma once

#include <string>

#include "game/gui/InGameDialog.h"

class CIGPopup : public CInGameDialog {
public:
    static constexpr const char* CONTAINER = "CIGPopup";
    static constexpr const char* BOX_IMAGE = "data/menus/i_carre_pop_up.nif";
    // Kind 1 shows the back button alone; every other kind yes and no.
    static constexpr int KIND_BACK_ONLY = 1;

    CIGPopup(const std::string& kText, const std::string& kText2, const std::string& kButton1,
             const std::string& kButton2, int iKind);

    // The game flow gets the answer less one; the popup closes.
    bool OnAnswer(int iAnswer) override;

    // The text without its '&' hot-key marks.
    static std::string WithoutHotKeyMarks(const std::string& kText);
};

// Hides and deletes every child of the container (a popup's or a replay bar's controls
// before the container is built again).
void DeleteContainerChildren(Container* pkContainer);
