#pragma once

// The picture of a connection row (bitmap 32471, also the generic product's):
// drawn for this program at every pixel ratio, unless the program already
// has one.
void RegisterConnectionPictures();
