// The numbered requests and idle handlers of the game-type screens: career, arcade single
// race and championship, time trial, saved games, the batch run, the ending movie and the
// attract race. The menu driver registers them once when it starts.
#pragma once

#include <functional>
#include <string>

class ActionIdleManager;

// Puts the game-type requests (and the shop range 5000-9999) into the request table.
void RegisterGameMenuRequests();
// Puts the game-type screens' handlers into the idle table.
void RegisterGameIdleHandlers();

// What plays the ending movie (a full path); the program installs a player that switches
// the display for the movie. Without one the movie counts as missing and nothing plays.
using EndingMoviePlayer = std::function<void(const std::string& kPath)>;
void SetEndingMoviePlayer(EndingMoviePlayer kPlayer);
constexpr const char* ENDING_MOVIE = "Devozev_Extro.bik";

// The batch screens' program-wide frame counters (tests start them again).
int GetBatchStartCounter();
int GetBatchStatsCounter();
void ResetBatchCounters();

// The manager whose kart set-up screen installed the kart-number filter (null before one).
ActionIdleManager* GetKartNumberFilterOwner();
// The kart-number filter: keeps the first two digits typed; when one is left, it becomes
// the local player's kart number.
void FilterKartNumberText(std::string& rkText);
