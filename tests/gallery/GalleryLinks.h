#pragma once

// Wiring for the gallery's systems.

#include "model/products/Product.h"
#include "model/system/Connection.h"

namespace Gallery {

// Links the first free output of from that a free input of to takes; answers
// the output, null when none could be linked.
inline CConnection* LinkFirstFree(CProduct* from, CProduct* to)
{
    for (CConnection* output : from->GetConnections()) {
        if (!output->IsOutput() || output->IsComms() || output->IsConnected())
            continue;
        for (CConnection* input : to->GetConnections())
            if (input->IsInput() && !input->IsOutput() && !input->IsConnected() && output->IsCompatibleWith(input)) {
                output->Connect(input, false);
                if (output->IsConnectedTo(input))
                    return output;
            }
    }
    return nullptr;
}

}  // namespace Gallery
