#include "model/FakeDocument.h"

#include <algorithm>

int FakeDocument::CountCalls(const std::string& name) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}
