// The flash memory layouts of the maker's models, by model number, for the
// simulated product of developer mode.

#include "app/AppSettings.h"

#include <initializer_list>

FlashGeometry SimulatedFlashGeometry(int modelNumber)
{
    struct Group {
        std::initializer_list<int> models;
        FlashGeometry geometry;
    };
    static const Group groups[] = {
        {{15, 27, 39}, {0x14000, 5}},   // Lurvo family
        {{30, 40, 41}, {0x70000, 7}},   // Kalvo family
        {{3, 4, 20}, {0xF8000, 0}},     // Grelt and Falvo
        {{50, 60}, {0x70000, 10}},      // the larger Mirta models
    };
    for (const Group& group : groups)
        for (int model : group.models)
            if (model == modelNumber)
                return group.geometry;
    return {};
}
