// The options parser: any command line (one argument per input line) is
// applied and checked, or refused with a Util::Exception.

#include "FuzzInput.h"
#include "foundation/Exception.h"
#include "foundation/Options.h"

#include <algorithm>
#include <vector>

namespace OptionsFuzz {

// Builds a fixed set of options over local variables, turns the input text into an argv array and
// runs it through parsing and then validation. A refusal ends the try block early, and the loop
// after it still asks each option for its value text and notes. A run therefore fails only by
// crashing or by an exception of another type.
int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool monitor = false;
    bool check = true;
    bool updateChecks = true;
    bool mode = false;
    double gain = 0.0;
    unsigned char count = 1;
    int level = 0;
    Util::String file;
    // Declared after the variables whose addresses the options take, so it is destroyed before
    // them.
    Util::Options options;
    options.Add("u", Util::BoolOption(&monitor, false), "Monitor.");
    options.Add("c", Util::BoolOption(&check, true), "Check.")->maxCount = 2;
    options.Add("updatechecks", Util::BoolOption(&updateChecks, true), "Update checks.");
    options.Add("mode", Util::EnumOption<bool>(&mode, false, {{"off", false}, {"on", true}}), "Mode.");
    options.Add("gain", Util::DoubleOption(&gain, 0.0, -10.0, 10.0), "Gain.");
    options.Add("count", Util::NumericOption<unsigned char, 0>(&count, 1, 1, 200), "Count.");
    options.Add("level", Util::EnumOption<int>(&level, 0, {{"low", 0}, {"high", 2}}), "Level.");
    options.Add("file", Util::FileNameOption(&file, ""), "File.");
    options.Add("help", Util::NullOption(), "Help.");
    options.requirements.push_back({"mode", "c"});
    options.precludes.push_back({"u", "updatechecks"});

    std::vector<Util::String> arguments{"program"};
    const Util::String text = FuzzInput::Text(data, size);
    // The test is <= so that the text after the last newline counts as an argument even when
    // empty: "a\n" gives "a" and "", and empty input gives one "".
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    // These pointers point into the strings of arguments, which must not change from here on.
    for (const Util::String& argument : arguments)
        argv.push_back(argument.c_str());

    Util::Vector<Util::String> freeArguments;
    try {
        options.ParseCommandLine(static_cast<int>(argv.size()), argv.data(), freeArguments, true);
        options.Validate();
    } catch (const Util::Exception&) {
    }
    for (const auto& [name, option] : options.options) {
        (void)option->GetValueText();
        (void)option->GetNotes();
    }
    return 0;
}

}  // namespace OptionsFuzz
