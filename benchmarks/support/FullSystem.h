#pragma once

// The largest system the benchmarks measure: a Tavin controller with numbered
// slots holding digital and jumpered analogue output cards and a slave patch
// card, two amplifiers, sources up to 30 products, and every one of the 20
// loudspeaker places taken. Scaled n times, the sources repeat until the
// system holds 30 n products.

// Makes the controller, amplifiers and sources (the program ends when the
// controller cannot be made).
void BuildFullSystemProducts(const char* program, int scale = 1);
// Puts a loudspeaker and a subwoofer at every position.
void PlaceAllSpeakers();
// Links every free output of every product to the first free input that takes
// it, the controller's inputs first; answers the links made.
int LinkAllOutputs();
