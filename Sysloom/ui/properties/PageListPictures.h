#pragma once

// The row pictures of the cards list (a card, as on the card palette) and of
// the types list (a stored set of settings): drawn for this program at every
// pixel ratio, unless the program already has them.
void RegisterPageListPictures();
