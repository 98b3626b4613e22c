/*
 * Counts recorded calls by exact name and keeps the content of each system document the model
 * hands over.
 */
#include "model/FakeDocument.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <fstream>
#include <iterator>

int FakeDocument::CountCalls(const std::string& name) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

void FakeDocument::ReadSystem(const std::map<Util::String, Util::String>&, const Util::String& fileName)
{
    std::ifstream file(fileName.c_str(), std::ios::binary);
    readSystems.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Thrown after the content is stored, so a failed read is still recorded.
    if (failReadSystem)
        throw Util::Exception("The stored document is damaged.");
}
