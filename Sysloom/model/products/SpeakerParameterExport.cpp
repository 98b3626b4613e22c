// The controller's output configuration as three plain parameter files, one
// per speaker layout: a value, a tab and a "%" comment on every line, so that
// other tools can read the files as a column of numbers.

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "platform/AtomicFile.h"

#include <cctype>
#include <exception>
#include <string>

namespace {

// Indexed by layout 0..2 and also built into item names, such as "Music output" and "Crossover
// (5.1)", so the spelling must match the items.
constexpr const char* kLayoutNames[] = {"Music", "Logic", "5.1"};
constexpr int kOutputCount = 12;

// The number written to the file and the ending of its KSpeakerType comment.
struct OutputChannel {
    int code;
    const char* name;
};

// The channel an output in use carries; layoutValue counts only for a subwoofer output.
OutputChannel ChannelOfOutput(int output, bool subwoofer, int layoutValue)
{
    // A subwoofer can share its code with a main channel: LeftSub and Left are both 1, and the
    // KSubwoofer line after it tells them apart. For output 4, any layoutValue but 1 and 2 gives
    // code 7.
    switch (output) {
    case 1: return {1, "Left"};
    case 2: return {4, "Right"};
    case 3: return {7, "Centre"};
    case 4:
        if (layoutValue == 1)
            return {20, "LFE"};
        if (layoutValue == 2)
            return {21, "MonoSub"};
        return {7, "CentreSub"};
    case 5:
        if (!subwoofer)
            return {11, "LeftSide"};
        return layoutValue == 6 ? OutputChannel{23, "SurroundSub"} : OutputChannel{1, "LeftSub"};
    case 6: return subwoofer ? OutputChannel{4, "RightSub"} : OutputChannel{15, "RightSide"};
    case 7: return {10, "LeftRear"};
    case 8: return {14, "RightRear"};
    case 9: return {12, "LeftTop"};
    case 10: return {13, "RightTop"};
    default: return {0, "None"};
    }
}

// The leading decimal digits of the item's text; 0 without item or digits.
int LeadingNumber(const CItem* item)
{
    if (!item)
        return 0;
    const std::string text(item->GetText());
    int value = 0;
    for (char c : text) {
        // The limit keeps the next step inside an int: at most 100000000 * 10 + 9 = 1000000009.
        // "80 Hz" stops at the space and gives 80. The cast is needed because isdigit is undefined
        // for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100000000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

int IntegerOf(CItem* folder, const char* name)
{
    const CItem* item = folder->Find(name);
    // A missing item reads like one holding 0, so callers take it as off.
    return item ? item->GetValue() : 0;
}

// Both branches write eight value lines in the same order, the number that "Parameters per output"
// states at the file's end. A line added to one branch must go into the other and into that count.
void AppendOutput(std::string& out, CItem* output, int number, int layout, int crossover, int& lastActive)
{
    out += Util::String::Format("%% Output %d\n", number);
    const int outputType = IntegerOf(output, "Output type");
    // An output counts as in use only when its folder reads "Yes" and its type is not 0; otherwise
    // the lines for an unused output follow.
    if (output->GetText() == "Yes" && outputType != 0) {
        // Outputs come in ascending order, so the last assignment leaves the highest one in use.
        lastActive = number;
        const bool subwoofer = IntegerOf(output, "Sub") != 0;
        const int layoutValue =
            subwoofer ? IntegerOf(output, (std::string(kLayoutNames[layout]) + " output").c_str()) : 0;
        // Output 5 as a subwoofer with layout value 6 becomes 23 SurroundSub; with another value
        // it is 1 LeftSub.
        const OutputChannel channel = ChannelOfOutput(number, subwoofer, layoutValue);
        out += Util::String::Format("%d\t%% KSpeakerType%s\n", channel.code, channel.name);
        // Plain literals take a single percent sign; only text passed through Format needs it
        // doubled.
        out += subwoofer ? "1\t% KSubwoofer\n" : "0\t% KMainChannel\n";
        out += "1\t% KCrossoverYes\n";
        out += Util::String::Format("%d\t%% Crossover Freq\n", crossover);
        out += "24\t% KDither\n";
        out += outputType == 3 ? "1\t% KDigital\n" : "0\t% KAnalogue\n";
        out += "-1\t% LFEChannel UNKNOWN\n0\t% KBassProtectionNo\n";
        return;
    }
    // An unused output still gets the layout's crossover; most of its other values are -1.
    out += Util::String::Format("%d\t%% KSpeakerType%s\n", 0, "None");
    out += "-1\t% ChannelType UNKNOWN\n-1\t% XOver UNKNOWN\n";
    out += Util::String::Format("%d\t%% Crossover Freq\n", crossover);
    out += "-1\t% Dither UNKNOWN\n0\t% KAnalogue\n-1\t% LFEChannel UNKNOWN\n-1\t% BassProtection UNKNOWN\n";
}

std::string LowPassLine(int value, const char* layout)
{
    // Both 0 and 255 mean the filter is off and are written as 0.
    if (value == 0 || value == 255)
        return Util::String::Format("0\t%% %s LFE LPF OFF\n", layout);
    return Util::String::Format("%d\t%% %s LFE LPF freq\n", value, layout);
}

}  // namespace

std::string CProduct::MakeSpeakerParameters(const std::string& baseName, const std::string& fileName, int layout) const
{
    CItem* outputs = rootItem ? rootItem->Find("Outputs") : nullptr;
    // An empty result stands for no "Outputs" folder or a layout outside 0..2; the check also
    // protects the index into kLayoutNames.
    if (!outputs || layout < 0 || layout > 2)
        return {};
    std::string out = "% " + baseName + "\n% " + fileName + "\n" + Util::String::Format("%% %d\n", layout) + "%\n\n";
    const int crossover = LeadingNumber(outputs->Find(std::string("Crossover (") + kLayoutNames[layout] + ")"));
    int lastActive = 0;
    for (int number = 1; number <= kOutputCount; ++number) {
        // An output without a folder adds no values, only the blank line.
        if (CItem* output = outputs->Find(std::to_string(number)))
            AppendOutput(out, output, number, layout, crossover, lastActive);
        out += "\n";
    }
    // Both low-pass values go into each layout's file, whichever layout it describes.
    out += LowPassLine(LeadingNumber(outputs->Find("LFE LPF 5.1")), "5.1");
    out += LowPassLine(LeadingNumber(outputs->Find("LFE LPF Music")), "Music");
    const CItem* boundary = GetItem("Boundary gain compensation");
    out += boundary && boundary->GetValue() != 0 ? "1\t% Boundary Gain Compensation ON\n"
                                                 : "0\t% Boundary Gain Compensation OFF\n";
    // Stays 0 when no output is in use.
    out += Util::String::Format("\n%d\t%% Last active output\n", lastActive);
    out += "8\t% Parameters per output\n";
    return out;
}

bool CProduct::ExportSpeakerParameters(const std::string& baseName)
{
    const Util::Vector<CProduct*>& products = SystemProducts();
    // The product list keeps the controller first, so the export reads that one.
    CProduct* controller = products.empty() ? nullptr : products.front();
    if (!controller || !controller->rootItem || !controller->rootItem->Find("Outputs"))
        return false;
    bool written = true;
    for (int layout = 0; layout < 3; ++layout) {
        // The layout number is appended to the base name: "Hall" gives Hall0, Hall1 and Hall2.
        const std::string fileName = baseName + std::to_string(layout);
        // Caught inside the loop, so one file that can't be written is reported and the remaining
        // layouts are still tried; the result is then false.
        try {
            Platform::WriteFileAtomically(fileName, controller->MakeSpeakerParameters(baseName, fileName, layout));
        } catch (const std::exception& error) {
            Util::ReportError(
                Util::String::Format("Could not write the file %s:\n%s", fileName.c_str(), error.what()).c_str());
            written = false;
        }
    }
    return written;
}
