/*
 * Judges what a command does to the product and puts a change into words for the user. A text line
 * is looked up in a fixed table, whose entry gives its effect and its kind; the answer read for it
 * can then turn a change back into a mere read. ChangeOf asks EffectOf first and lets the kind
 * choose the message. Doubt falls on the side of a change: an unknown line counts as one, and so
 * does a known changing line for which no answer was read.
 */
#include "comms/ProductCommands.h"

#include "model/products/FactoryTypeNames.h"
#include "model/products/ProductLink.h"
#include "model/products/ProductType.h"
#include "model/products/Typeable.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ProductCommands {

namespace {

// Chooses the message ChangeOf builds. Table entries that change nothing carry None, and a line
// the table lacks is treated as None too.
enum class Kind { None, Memory, Type, Calibration };

struct TextCommand {
    const char* text;
    bool whole;  // the line is the text itself, not a line that begins with it
    Effect effect;
    Kind kind;
    // The product says that it took the line: with nothing said to it, it did not.
    bool answered = false;
};

// Every text command the program sends, the longer of two that begin alike
// first.
constexpr TextCommand textCommands[] = {
    {"ID", true, Effect::Reads, Kind::None},
    {"BN0", true, Effect::Reads, Kind::None},
    {"%%", true, Effect::Reads, Kind::None},
    {"%C", true, Effect::Reads, Kind::None},
    {"%G", true, Effect::Reads, Kind::None},
    {"qtx,st", true, Effect::Reads, Kind::None},
    {"qtx,fst", true, Effect::Reads, Kind::None},
    {"qtx,", false, Effect::Changes, Kind::Memory},
    {"%T", false, Effect::Changes, Kind::Memory},
    // Resets into the boot loader's modes, back to normal, and the measuring
    // mode's switch: what they do, the way back undoes.
    {"!Z", true, Effect::Neither, Kind::None},
    {"!D", true, Effect::Neither, Kind::None},
    {"!R", true, Effect::Neither, Kind::None},
    {"%HV", true, Effect::Neither, Kind::None},
    // Leaves calibration mode.
    {"SB", true, Effect::Neither, Kind::None},
    {"!C", true, Effect::Changes, Kind::Calibration, true},
    {"TY", false, Effect::Changes, Kind::Type},
    // The remote's keys while the controller calibrates.
    {"MP", true, Effect::Changes, Kind::Calibration},
    {"MM", true, Effect::Changes, Kind::Calibration},
    {"ML", true, Effect::Changes, Kind::Calibration},
    {"MR", true, Effect::Changes, Kind::Calibration},
    {"EN", true, Effect::Changes, Kind::Calibration},
    {"RT", true, Effect::Changes, Kind::Calibration},
};

// Matches N0 to N9 and nothing longer. The cast is needed because isdigit is undefined for a
// negative char.
bool IsDigitKey(const Util::String& line)
{
    return line.size() == 2 && line[0] == 'N' && std::isdigit(static_cast<unsigned char>(line[1]));
}

// The first match wins, so the order of the table matters: "qtx,st" is found as a read before
// "qtx," could claim it as a memory change. The table and digitKey are both static, so the pointer
// stays valid after the call.
const TextCommand* Find(const Util::String& line)
{
    static constexpr TextCommand digitKey = {"N", false, Effect::Changes, Kind::Calibration};
    if (IsDigitKey(line))
        return &digitKey;
    for (const TextCommand& command : textCommands)
        if (command.whole ? line == command.text : line.compare(0, std::strlen(command.text), command.text) == 0)
            return &command;
    return nullptr;
}

// A product that refuses a command answers "Error", after the echo of the command.
bool Refused(const Util::String& line, const Util::String* answer)
{
    // Without an answer there is no proof of a refusal, so the change stands.
    if (!answer)
        return false;
    // A copy, so that the echo can be cut off: for the line "TY3" the answer "TY3Error" leaves
    // "Error". An answer that lacks the echo is tested as it came.
    Util::String rest = *answer;
    if (rest.compare(0, line.size(), line) == 0)
        rest.erase(0, line.size());
    return rest.compare(0, 5, "Error") == 0;
}

// An answer read that holds nothing.
bool Unanswered(const Util::String* answer)
{
    // Null means that no answer was read, which differs from an empty one, and gives false.
    return answer && Util::String(*answer).Trim().empty();
}

const char* const fetchBeforeStoreText = "Fetch them before the next Store.";

Util::String TypeNamed(int type, const Util::ProductID& product)
{
    // User types are counted from 1 for the reader: firstUserType itself is shown as user type 1.
    if (type >= CTypeable::firstUserType)
        return Util::String::Format("user type %d", type - CTypeable::firstUserType + 1);
    return Util::String::Format("factory type %d", ShownFactoryTypeNumber(FindProductTypeByIdentity(product), type));
}

}  // namespace

Effect EffectOf(MaintenanceCommand command)
{
    switch (command) {
    case eraseCommand:
    case writeCommand:
        return Effect::Changes;
    case identifyCommand:
    case readCommand:
        return Effect::Reads;
    default:
        return Effect::Neither;
    }
}

const char* NameOf(MaintenanceCommand command)
{
    switch (command) {
    case legacyFetchCommand: return "Legacy ffetch";
    case reservedCommand: return "Reserved";
    case identifyCommand: return "Identify yourself";
    case changeBaudCommand: return "Change baud rate";
    case enterMaintenanceCommand: return "Enter persistent mode";
    case leaveMaintenanceCommand: return "Leave persistent mode";
    case enterMeasurementCommand: return "Confirm continued existence";
    case eraseCommand: return "Erase memory";
    case readCommand: return "Read memory";
    case writeCommand: return "Write memory";
    }
    // Reached only by a number outside the enumeration, cast to it by the caller.
    return "Unknown";
}

Effect EffectOf(const Util::String& line, const Util::String* answer)
{
    const TextCommand* command = Find(line);
    // A command the program does not know may have changed anything.
    if (!command)
        return Effect::Changes;
    // Only a change can be taken back. "!C" with a blank answer becomes a read, while "!C" with a
    // null answer stays a change.
    if (command->effect == Effect::Changes && (Refused(line, answer) || (command->answered && Unanswered(answer))))
        return Effect::Reads;
    return command->effect;
}

std::optional<Change> ChangeOf(const Util::String& line, const Util::String* answer, const Util::ProductID& product)
{
    if (EffectOf(line, answer) != Effect::Changes)
        return std::nullopt;
    const TextCommand* command = Find(line);
    // An unknown line passes the test above as a change but has no entry here, so it ends in the
    // default message.
    switch (command ? command->kind : Kind::None) {
    case Kind::Memory:
        return MemoryWritten();
    case Kind::Type:
        // The number follows the two letters, so "TY12" gives 12; atoi answers 0 when no digits
        // follow.
        return Change{"type", Util::String::Format("The product now runs %s; its settings were not fetched. %s",
                                                   TypeNamed(std::atoi(line.c_str() + 2), product).c_str(),
                                                   fetchBeforeStoreText)};
    case Kind::Calibration:
        return CalibrationModeEntered();
    default:
        return Change{"command", Util::String::Format("The product took commands that may have changed its "
                                                      "settings. %s",
                                                      fetchBeforeStoreText)};
    }
}

Change MemoryWritten()
{
    return {memoryChangeKind, storeHalfWrittenText};
}

Change CalibrationModeEntered()
{
    return {"calibration", "The product was put into calibration mode; what was set there was not fetched. Fetch its "
                           "settings before the next Store."};
}

}  // namespace ProductCommands
