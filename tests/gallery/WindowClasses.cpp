/*
 * Finds window classes by scanning source text with a regular expression and following base names
 * until no new class turns up, then compares them with a list file and the set of classes already
 * pictured. Classes are matched by bare name throughout, so ClassName strips namespaces and
 * template arguments from a runtime type to give the same form. CompletenessFaults returns its
 * findings as text, and an empty result means that the three agree.
 */
#include "WindowClasses.h"

#include "support/Regex.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace Gallery {

namespace {

// These names only seed the search. A root that the sources themselves declare is not reported as
// a window class.
const char* const kRoots[] = {"QDialog", "QMainWindow", "QWizardPage", "CPropertyPageInfo"};

std::string ReadText(const std::filesystem::path& path)
{
    // A file that can't be opened reads as an empty string, which is how a missing list ends up
    // with no entries in CompletenessFaults.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The identifiers of a base list, template arguments included: a base made
// from a template of a window class counts as deriving from it.
std::vector<std::string> BaseNames(const std::string& bases)
{
    static const std::set<std::string> skipped = {"public", "protected", "private", "virtual", "std", "MFCUtil"};
    std::vector<std::string> names;
    for (std::vector<std::string>& identifier : TestSupport::RegexFindAll(bases, R"([A-Za-z_]\w*)"))
        if (!skipped.count(identifier[0]))
            names.push_back(std::move(identifier[0]));
    return names;
}

}  // namespace

std::map<std::string, std::filesystem::path> FindWindowClasses(const std::vector<std::filesystem::path>& folders)
{
    // Group 1 is the class name, group 2 the base list. Excluding ";" and "{" from the list keeps
    // a match within one declaration, while line breaks may occur in it. Forward declarations and
    // classes without a base don't match, nor do structs.
    const std::string declaration = R"(\bclass\s+(\w+)(?:\s+final)?\s*:([^;{]*)\{)";
    std::map<std::string, std::vector<std::string>> bases;
    std::map<std::string, std::filesystem::path> declared;
    for (const std::filesystem::path& folder : folders) {
        // Iterating a folder that does not exist would throw, so it is skipped and contributes no
        // classes.
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            const std::string text = ReadText(entry.path());
            for (const std::vector<std::string>& match : TestSupport::RegexFindAll(text, declaration)) {
                // For a name declared more than once, emplace keeps the first file found, while
                // the bases of all the declarations are collected together.
                declared.emplace(match[1], entry.path());
                std::vector<std::string>& own = bases[match[1]];
                for (std::string& base : BaseNames(match[2]))
                    own.push_back(std::move(base));
            }
        }
    }
    std::map<std::string, std::filesystem::path> windows;
    std::set<std::string> reached(std::begin(kRoots), std::end(kRoots));
    // Repeats until a pass adds nothing, because the map is in name order and not in order of
    // descent. With A deriving from B and B from QDialog, the first pass reaches only B, the
    // second A, and the third ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, own] : bases) {
            if (reached.count(name))
                continue;
            for (const std::string& base : own)
                if (reached.count(base)) {
                    reached.insert(name);
                    windows[name] = declared[name];
                    grew = true;
                    break;
                }
        }
    }
    return windows;
}

std::string ClassName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Template arguments go first, as they may hold "::" themselves: "Gallery::Box<Util::String>"
    // must become "Box", whereas searching for the last scope first would leave "String>".
    if (const std::size_t template_ = name.find('<'); template_ != std::string::npos)
        name.resize(template_);
    if (const std::size_t scope = name.rfind("::"); scope != std::string::npos)
        name.erase(0, scope + 2);
    return name;
}

std::vector<std::string> CompletenessFaults(const std::vector<std::filesystem::path>& sources,
                                            const std::vector<std::filesystem::path>& folders,
                                            const std::filesystem::path& list, const std::set<std::string>& pictured)
{
    // A line names a class; after " -- " comes why it has no picture.
    std::map<std::string, bool> listed;  // class, whether it must be pictured
    std::istringstream lines(ReadText(list));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t reason = line.find(" -- ");
        std::string name = line.substr(0, reason);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // True when the line gives no reason, so the class needs a picture. A repeated name takes
        // the value of its last line.
        listed[name] = reason == std::string::npos;
    }
    std::vector<std::string> faults;
    if (listed.empty())
        faults.push_back(list.string() + ": the list of window classes is missing or empty");
    // All the sources are searched, so that a chain of bases may run through files outside the
    // folders; only classes declared under the folders are then judged.
    for (const auto& [name, file] : FindWindowClasses(sources)) {
        const std::string path = file.lexically_normal().string();
        bool ours = false;
        for (const std::filesystem::path& folder : folders)
            ours = ours || path.rfind(folder.lexically_normal().string(), 0) == 0;
        if (!ours)
            continue;
        const auto line = listed.find(name);
        if (line == listed.end())
            faults.push_back(name + ": a window class with no line in " + list.filename().string());
        else if (line->second && !pictured.count(name))
            faults.push_back(name + ": no picture shows this window class");
    }
    return faults;
}

}  // namespace Gallery
