#pragma once

// The controller's card output maps: which loudspeaker each output card's
// connectors feed, as the Hovan controller's items record it.

class CProduct;

void WriteCardOutputMaps(CProduct& controller);
