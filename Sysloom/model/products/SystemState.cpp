#include "model/products/SystemState.h"

SystemState& GetSystemState()
{
    static SystemState state;
    return state;
}
