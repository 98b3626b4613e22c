#pragma once

// Whether the gallery pictures every dialog and page class of the programs:
// the classes are found in the sources (every class that derives, however
// far down, from QDialog, QMainWindow, QWizardPage or the page interface),
// and WindowClasses.txt beside this file names each one, with the reason
// where one has no picture of its own. A class the sources add without a
// line there, or a listed class no picture shows, is a fault.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace Gallery {

// The window classes declared in the sources under the folders, with the
// file that declares each.
std::map<std::string, std::filesystem::path> FindWindowClasses(const std::vector<std::filesystem::path>& folders);

// The name of the type, without its namespaces.
std::string ClassName(const std::type_info& type);

// The faults of the gallery's completeness: the window classes of the
// sources declared under the folders against the list and the classes
// pictured.
std::vector<std::string> CompletenessFaults(const std::vector<std::filesystem::path>& sources,
                                            const std::vector<std::filesystem::path>& folders,
                                            const std::filesystem::path& list, const std::set<std::string>& pictured);

}  // namespace Gallery
