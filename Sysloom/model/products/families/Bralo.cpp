/*
 * Translates between the product's text protocol and the values of the item tree. A fetch sends
 * two status requests, splits the answers at commas and lets MatchField find the item for a field;
 * the values are handed over together and take effect in OnFetched. A store works the other way:
 * StoreCommand turns visible items into command texts on the user-interface thread, and the
 * returned work sends them one at a time and judges the answers.
 */
#include "model/products/families/Bralo.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "foundation/Timing.h"
#include "model/items/Item.h"
#include "model/products/UiThread.h"
#include "model/products/ProductLink.h"

#include <cctype>
#include <strings.h>

namespace {

constexpr int kBraloBaudRate = 19200;
constexpr int kLargestAnswer = 2000;

// Fields of a status answer that carry no setting.
const char* const kStatusWords[] = {
    "",     "ON",   "VE",        "ST QTX",     "FST QTX", "480i",      "480p",       "720p/60Hz",
    "1080i/60Hz", "576i", "576p", "720p/50Hz", "1080i/50Hz", "(NO INPUT)", "(RATE NOT SUPPORTED)", "(PASSTHROUGH)",
};

// Tells fields that need no item, ignoring case. Besides the listed words it accepts P followed by
// a digit, so "P7" is skipped but "PASS" is not.
bool IsStatusField(const Util::String& field)
{
    for (const char* word : kStatusWords)
        if (strcasecmp(field.c_str(), word) == 0)
            return true;
    return field.size() >= 2 && field[0] == 'P' && std::isdigit(static_cast<unsigned char>(field[1]));
}

Util::String ReadAnswer(ISerialLine& line, int timeoutMs)
{
    // The spare byte keeps the text terminated even when the answer fills the buffer. A negative
    // count is taken as an empty answer.
    char buffer[kLargestAnswer + 1] = {};
    int received = 0;
    line.Read(buffer, kLargestAnswer, &received, timeoutMs);
    return Util::String(buffer, static_cast<std::size_t>(std::max(received, 0)));
}

void Trace(const char* label, const Util::String& text)
{
    if (Util::IsDebuggerAttached())
        Util::GetTraceStream().Printf("%s=%s\n", label, text.c_str());
}

// The value items of the tree in pre-order.
Util::Vector<CItem*> ValueItems(CItem* root)
{
    Util::Vector<CItem*> items;
    if (root)
        root->Visit([&](CItem* item, void*) {
            if (!item->IsFolder())
                items.push_back(item);
            return true;
        });
    return items;
}

// Finds the item a field sets and its value; false when no item takes it.
bool MatchField(const Util::Vector<CItem*>& items, const Util::String& field,
                std::vector<std::pair<CItem*, int>>& values)
{
    // The first item that fits wins, so the order of the tree decides when one command is the
    // beginning of another.
    for (CItem* item : items) {
        const Util::String command = item->GetFCommand();
        // The command must be shorter than the field, as the rest is the number: "BRT12" gives
        // "BRT" the value 12. If the rest is not a number, the field still counts as recognised
        // but sets nothing.
        if (command.size() < field.size() && field.compare(0, command.size(), command) == 0) {
            int value = 0;
            if (Util::String(field.substr(command.size())).ToInt(value))
                values.emplace_back(item, value);
            return true;
        }
        if (command.find(' ') == Util::String::npos)
            continue;
        const Util::Vector<Util::String> words = command.SplitWords();
        // The value of a choice is the index of its word: "MOVIE" in "NORMAL MOVIE" gives 1. The
        // comparison respects case, and Fetch has already put the field in capitals.
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == field) {
                values.emplace_back(item, static_cast<int>(i));
                return true;
            }
        }
    }
    return false;
}

// The text a store sends for an item, without the "qtx," and the return.
Util::String StoreCommand(const CItem& item)
{
    // The reverse of MatchField: "BRT" with value 12 becomes "BRT12", and "NORMAL MOVIE" with
    // value 1 becomes "MOVIE". A choice outside the list gives an empty text.
    const Util::String command = item.GetFCommand();
    if (command.find(' ') == Util::String::npos)
        return Util::String::Format("%s%d", command.c_str(), item.GetValue());
    const Util::Vector<Util::String> words = command.SplitWords();
    const int value = item.GetValue();
    return value >= 0 && static_cast<std::size_t>(value) < words.size() ? words[static_cast<std::size_t>(value)]
                                                                         : Util::String();
}

// Reports a store answer: an error for the product's refusals, else the
// answer as it came.
void JudgeStoreAnswer(const Util::String& command, const Util::String& answer)
{
    const Util::Vector<Util::String> words = answer.SplitWords();
    if (words.empty())
        return;
    if (words.size() == 3 && words[1] == "Invalid" && words[2] == "Command") {
        Util::ReportError(answer.c_str());
    } else if (words[0] == "Invalid" || words[0] == "ERROR:") {
        // Drops the first word and the character after it, then puts the command in front: "ERROR:
        // out of range" for BRT99 is reported as "BRT99: out of range". This relies on the caller
        // having trimmed the answer.
        Util::String rest = answer.substr(words[0].size());
        if (!rest.empty())
            rest.erase(0, 1);
        Util::ReportError(Util::String::Format("%s: %s", command.c_str(), rest.c_str()).c_str());
    } else {
        Util::PrintLine(answer.c_str());
    }
}

}  // namespace

CBralo::CBralo() : CProduct(ProductRoles::Bralo(), 13) {}

void CBralo::Fetch(int /*share*/)
{
    ISerialLine& line = GetSerialLine();
    std::vector<std::pair<CItem*, int>> values;
    try {
        line.SetBaudRate(kBraloBaudRate);
        const Util::Vector<CItem*> items = ValueItems(GetRootItem());
        for (const char* request : {"qtx,st\r", "qtx,fst\r"}) {
            // Clears what is left on the line, so that an older answer is not taken for the reply
            // to this request.
            line.Discard();
            line.WriteText(request);
            WinUtil::Delay(1000 * 1000);
            Util::String answer = ReadAnswer(line, 500);
            answer.CollapseSpaces();
            Trace("Fetch", answer);
            // One bad answer fails the whole fetch, and the values collected so far are dropped
            // with it.
            if (answer.empty() || answer.find("Invalid") != Util::String::npos)
                throw Util::Exception("Failed to fetch from product.");
            for (Util::String field : answer.Split(',')) {
                field.Trim();
                field.MakeUpper();
                // Status words are tested first, so they never reach the items. A field nobody
                // knows leads to a warning and the fetch goes on.
                if (IsStatusField(field) || MatchField(items, field, values))
                    continue;
                Util::ReportWarning(Util::String::Format("Unrecognized response component \"%s\".", field.c_str()).c_str());
            }
        }
    } catch (const Util::CancelException&) {
        throw;
    } catch (const Util::Exception& error) {
        // The precise cause goes to the trace; the caller gets the general message.
        Trace("Error", error.what());
        throw Util::Exception("Failed to fetch Bralo data");
    }
    SetFetchedValues(std::move(values));
}

void CBralo::OnFetched(const Util::String& /*storedDocument*/, bool /*checkSpeakers*/)
{
    // Must stay in scope while the fetched values are committed.
    CItem::CPushForceValid forceValid;
    CommitFetch();
}

CProduct::StoreWrites CBralo::PrepareStore(int /*share*/)
{
    GetSerialLine().SetBaudRate(kBraloBaudRate);
    Util::Vector<Util::String> commands;
    GetUiThread().RunOnUiThread([&] {
        // Invisible items are not sent. The texts are complete when this returns, so the later
        // sending does not touch the item tree.
        for (CItem* item : ValueItems(GetRootItem()))
            if (item->IsVisible())
                commands.push_back(StoreCommand(*item));
    });
    return [this, commands] { SendStoreCommands(commands); };
}

void CBralo::SendStoreCommands(const Util::Vector<Util::String>& commands)
{
    ISerialLine& line = GetSerialLine();
    std::size_t done = 0;
    for (const Util::String& command : commands) {
        const Util::String sent = "qtx," + command + "\r";
        Trace("Store", sent);
        line.WriteText(sent.c_str());
        Util::String answer = ReadAnswer(line, 150);
        answer.Trim();
        Trace("Store response", answer);
        JudgeStoreAnswer(command, answer);
        // The third of 12 commands reports 3 * 100 / 12 = 25 percent. An empty list never enters
        // the loop, so there is no division by zero.
        Util::ReportProgress(++done * 100 / commands.size(), 100);
    }
}
