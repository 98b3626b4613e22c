#pragma once

// An operation's first step: opening the product link on a port, with the
// user's transfer settings, and checking what answers on it. Every way in
// which this fails ends in an exception whose text, with what was reported
// before it, tells the user what to do.

#include "foundation/String.h"

class CProduct;
namespace MFCUtil {
class COrletFile;
}

struct LinkSettings {
    int transferRate = 38400;
    int packetDelay = 55;
};

// Runs on the calling thread (an operation's worker). Reports go to the
// thread's current stream; while a product is simulated they name it instead
// of the port, and a failed open gets no cable help. A link that cannot be opened reports the reason and
// the help text, then throws an exception with an empty text; a product that
// is missing, unknown or of another type throws the message for the user (the
// link then stays open for the operation to close). onNoProduct runs before
// the "no product" and "unrecognized" failures.
void ConnectLink(MFCUtil::COrletFile& link, const LinkSettings& settings, CProduct* product,
                 const Util::String& port, bool identify, void (*onNoProduct)() = nullptr);
