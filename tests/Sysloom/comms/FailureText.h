#pragma once

// The text of the Util::Exception a call throws, or "(no failure)".

#include "foundation/Exception.h"

#include <string>

namespace TestSupport {

template <typename Call>
std::string FailureOf(Call call)
{
    try {
        call();
    } catch (const Util::Exception& failure) {
        return failure.what();
    }
    return "(no failure)";
}

}  // namespace TestSupport
