#pragma once

#include "foundation/Exception.h"

#include <functional>
#include <string>

namespace TestSupport {

// A stream's bytes with the CR of each line end taken out.
inline std::string WithoutCR(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c != '\r')
            out += c;
    }
    return out;
}

// The message of the Util::Exception that the action throws.
inline std::string Thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Util::Exception& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

}  // namespace TestSupport
