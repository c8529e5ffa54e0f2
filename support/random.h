#pragma once
// The deterministic generator the effects draw from: one process-wide state, 4660 when the
// program starts, never seeded by the intro, so every run draws the same numbers.
#include <cstdint>

// Nothing to set up: the state is constant-initialised. Kept so start-up can name the module.
void StartRandomModule();

// One minimal-standard step (multiplier 48271, modulus 2^31 - 1); returns the new state.
int32_t AdvanceRandomState();
// Two steps made into 53 random bits: a value in [0, 1).
double RandomUnit();
// A value in [min, max) of the two bounds, given in either order; one unit value per call.
double RandomRange(double a, double b);
// A value between the two bounds inclusive, in either order; one unit value per call.
int32_t RandomIntRange(int32_t a, int32_t b);
// Stores the seed without its top bit; 0 and 2^31 - 1 (which would stall the generator)
// become 4660.
void SeedRandom(int32_t seed);

// For tests: read the state, or put it back to its value at program start.
int32_t CurrentRandomState();
void ResetRandomState();
