// Registration of the engine_animation classes and key operation tables.
#pragma once

// Fills the key operation tables of every family and files the create function of every
// engine_animation class. Programs and tests call it once, after the core registration
// and before reading the first scene file; later calls do nothing. Controller classes of
// this library add their RegisterLoader calls here.
void NiRegisterAnimationClasses();
