#include "model/products/SystemState.h"

SystemState& GetSystemState()
{
    // Never destroyed: a connector that outlives the others at the program's
    // end still takes its links out of the remembered ones.
    static SystemState& state = *new SystemState;
    return state;
}
