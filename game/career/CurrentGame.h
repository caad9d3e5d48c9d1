// The application's current game object: the menu game between races, the race game
// during one. The two forms hand the description and the kart records over to each other,
// so both survive every switch.
#pragma once

class CGame;
class CMenuGame;
class CRaceGame;

// The current game object: the published race game during a race, else the published menu
// game (null before the first menu game).
CGame* GetCurrentGame();
// The current game as a menu game (null during a race) and as a race game (null between
// races).
CMenuGame* GetCurrentMenuGame();
CRaceGame* GetCurrentRaceGame();

// Makes the current game a menu game: the first time an empty one, after a race one built
// from the race game, which is then deleted. Nothing changes when it already is one.
CMenuGame& SwitchToMenuGame();
// Makes the current game a race game built from the menu game, which is then deleted; null
// when there is no menu game.
CRaceGame* SwitchToRaceGame();
// Deletes the game object the application holds (at shut-down and between tests).
void DeleteCurrentGame();
