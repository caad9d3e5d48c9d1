// Registration of every engine class: the one call programs and tools make before reading
// their first scene file.
#pragma once

// Runs the registration function of each engine library in the order of the libraries
// (core, geometry, render, animation, surface), so that every engine class files its create
// function in the class-loader registry. Later calls do nothing more.
void NiRegisterAllEngineClasses();
