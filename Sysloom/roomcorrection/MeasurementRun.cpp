#include "roomcorrection/MeasurementRun.h"

#include "comms/OrletFile.h"
#include "document/ConfigDoc.h"
#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Serial.h"
#include "foundation/Settings.h"
#include "foundation/Stream.h"
#include "foundation/Timing.h"
#include "model/products/Product.h"
#include "model/products/ProgramSettings.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/SimulatedMeasuring.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace Tulme {

namespace {

constexpr int defaultTimeoutMs = 500;
constexpr int startTimeoutMs = 1500;
constexpr int cancelTimeoutMs = 1000;
constexpr int statusWaitMs = 2000;
constexpr int calculationLimitMs = 60000;
// A pause is cut into slices so that a Stop ends it soon.
constexpr int waitSliceMs = 50;
constexpr int bytesPerSample = 3;

// The DSP's status values.
enum DspStatus : int { Measuring = 1, Calculating = 2, Complete = 4, NoResult = 8 };

// Seconds per measured channel by the maintenance transfer rate.
int SecondsPerChannel(int rate)
{
    static constexpr std::pair<int, int> table[] = {{2400, 278},  {4800, 158},  {9600, 97},
                                                    {14400, 77},  {19200, 67},  {28800, 57},
                                                    {38400, 51},  {57600, 47},  {115200, 42}};
    for (const auto& [tableRate, seconds] : table)
        if (tableRate == rate)
            return seconds;
    return 0;
}

// A step that a Stop must not cut short: a Stop waits for its end rather
// than leaving the worker behind in it, and the run's next check ends the run.
class StopWaits {
public:
    StopWaits(IMeasurementRunHost& host, bool& shielded)
        : host(host), shielded(shielded), outer(shielded)
    {
        host.SetCancelTimeout(-1);
        shielded = true;
    }
    ~StopWaits()
    {
        shielded = outer;
        host.SetCancelTimeout(cancelTimeoutMs);
    }
    StopWaits(const StopWaits&) = delete;
    StopWaits& operator=(const StopWaits&) = delete;

private:
    IMeasurementRunHost& host;
    bool& shielded;
    bool outer;
    Util::UncancelledScope whole;
};

// The run's way out at a Stop: a cancel, which its operation does not report
// as a failure.
class Aborted : public Util::CancelException {
public:
    Aborted() { message = "Aborted"; }
};

// Takes the link's reports of its own waits and blocks, which would move the
// operation's progress back and forth: the run moves it by its steps alone.
class SilentProgress : public Util::ProgressReporter {
public:
    void Report(std::uint64_t, std::uint64_t, const char*) override {}
};

}  // namespace

const char* const noMeasurementCardText =
    "No measurement card is chosen for the microphone. Choose its card and input in the room correction options, then "
    "measure again.";

std::optional<MeasurementSetup> MeasurementSetupFromDocument()
{
    const CConfigDoc* document = CConfigDoc::GetCurrent();
    if (!document)
        return std::nullopt;
    const std::optional<MeasurementCardRow> row = CConfigDoc::FindRoomCorrectionCard(document->GetMeasurementCard());
    if (!row)
        return std::nullopt;
    const CProduct* controller = GetFirstProduct();
    MeasurementSetup setup;
    setup.cardCommand = row->command;
    setup.sampleRate = row->sampleRate;
    setup.cardAddress = controller && controller->IsHovanFamily() ? 0 : document->GetMeasurementCardInstance();
    setup.inputNumber = document->GetMeasurementInputNumber();
    setup.sensitivity = document->GetMicrophoneSensitivity();
    return setup;
}

CMeasurementRun::CMeasurementRun(IMeasurementRunHost& host) : host(host)
{
    power.fill(notMeasured);
    snr.fill(notMeasured);
}

int CMeasurementRun::EstimateDuration(int channels)
{
    const int layouts = CLayout::GetCount();
    if (layouts == 0)
        return 0;
    const int rate = ProgramSettings::TransferRate();
    return channels * SecondsPerChannel(rate) + 5 * layouts + 9;
}

int CMeasurementRun::GetRetries()
{
    const int stored = CConfigDoc::GetRetries();
    return stored < 0 || stored > 9 ? 3 : stored;
}

MFCUtil::COrletFile& CMeasurementRun::Link() const
{
    return host.GetLink();
}

bool CMeasurementRun::IsHovan() const
{
    const CProduct* controller = GetFirstProduct();
    return controller && controller->IsHovanFamily();
}

void CMeasurementRun::Fail(const Util::String& text) const
{
    WinUtil::Trace("*** %s\n", text.c_str());
    throw Util::Exception(text.c_str());
}

void CMeasurementRun::CheckAborted() const
{
    if (!shielded && cancel && cancel->IsCancelled()) {
        WinUtil::Trace("*** Aborted\n");
        throw Aborted();
    }
}

void CMeasurementRun::Wait(int milliseconds) const
{
    for (int left = milliseconds; left > 0; left -= waitSliceMs) {
        CheckAborted();
        WinUtil::Delay(std::int64_t(std::min(left, waitSliceMs)) * 1000);
    }
    CheckAborted();
}

void CMeasurementRun::Status(const Util::String& text) const
{
    Util::Stream& stream = Util::GetCurrentStream();
    stream.PrintLine(text.c_str());
    stream.Report(text.c_str(), 3);
}

Util::String CMeasurementRun::SendCommand(const Util::String& command, const Util::String& description, int timeoutMs)
{
    CheckAborted();
    if (!description.empty())
        WinUtil::Trace("%s\n", description.c_str());
    // A Stop ends the run before the next exchange, never inside one: a reply
    // left half read would arrive in the middle of the cleanup's commands.
    const Util::UncancelledScope whole;
    return Link().Command(command.c_str(), timeoutMs < 0 ? defaultTimeoutMs : timeoutMs);
}

void CMeasurementRun::SetHvMode(bool on)
{
    CheckAborted();
    const char* wanted = on ? "On" : "Off";
    for (int attempt = 0; attempt < 3; ++attempt)
        if (SendCommand("%HV\r", "HV mode") == wanted)
            return;
    Fail("HV mode selection error");
}

void CMeasurementRun::SetVolume(int volume, int indent)
{
    if (volume == currentVolume)
        return;
    CheckAborted();
    Util::GetCurrentStream().Report(
        Util::String::Format("%sSetting volume to %d...", indent >= 0 ? "      " : "", volume).c_str(), 3);
    SendCommand(Util::String::Format("VN%02d\r", volume), Util::String::Format("Setting volume to %d", volume));
    Wait(1500);
    currentVolume = volume;
}

void CMeasurementRun::EnterRoomCorrection()
{
    // From the first command on, a cleanup (or a link that closes) takes the
    // product out of room-correction mode.
    place = Place::RoomCorrection;
    Link().SetMode(MFCUtil::COrletFile::measurementMode);
}

void CMeasurementRun::OpenSimulatedLine()
{
    // The area files that stand in for the simulated product's memory have no
    // signal processor: the run measures on the simulated controller's line.
    const Util::String identity = MFCUtil::COrletFile::GetSimulatedIdentity();
    Simulation::MeasuringController& controller =
        Simulation::SimulatedMeasuringController(identity.c_str(), IsHovan());
    Link().OpenSimulatedLine(controller.Product().SlavePath().c_str());
}

void CMeasurementRun::InitialiseProduct()
{
    currentVolume = -1;
    place = Place::Normal;
    if (!cancel)
        cancel = host.GetCancelToken();
    std::optional<MeasurementSetup> chosen = host.GetSetup();
    if (!chosen)
        Fail(noMeasurementCardText);
    setup = *chosen;
    if (Link().IsSimulating())
        OpenSimulatedLine();
    else if (!Link().IsOpen())
        host.ConnectToProduct();
    power.fill(notMeasured);
    snr.fill(notMeasured);
    Link().SetBaudRate(9600);
    Status("Initializing product...");
    SetHvMode(false);
    Status("Selecting source...");
    EnterRoomCorrection();
    SendCommand("LMN\r", "Room correction");
    Wait(500);
    SendCommand("LM2\r", "Quiet source");
    Wait(1500);
    SendCommand(setup.cardCommand + "\r", "Card type");
    SendCommand(Util::String::Format("AA0%d\r", IsHovan() ? 0 : setup.cardAddress), "Card address");
    SendCommand(Util::String::Format("AI0%d\r", setup.inputNumber), "Input number");
    Wait(800);
    SendCommand(Util::String::Format("%%S%d\r", setup.sensitivity), "Sensitivity");
    SendCommand("LM3\r", "Start measurement", startTimeoutMs);
}

int CMeasurementRun::LayoutCode(int layout)
{
    const CBassConfig* config = CLayout::At(layout).GetBassConfig();
    if (!config)
        return 0;
    const int code = std::max(config->GetProductCode(), 0);
    if (!config->IsLfeVariant())
        return code;
    // The +LFE rows have codes of their own.
    switch (code) {
    case 6:
        return 0x0D;
    case 10:
        return 0x0E;
    case 11:
        return 0x0F;
    default:
        return code;
    }
}

int CMeasurementRun::SpeakerSizeCode()
{
    const bool sides = CountSpeakersWhere(&CSpeaker::IsSide) > 0;
    const bool rears = CountSpeakersWhere(&CSpeaker::IsRear) > 0;
    const int sidePart = !sides ? 0 : CBassConfig::AreSidesLarge() ? 6 : 3;
    const int rearPart = !rears ? 0 : CBassConfig::AreRearsLarge() ? 2 : 1;
    return sidePart + rearPart;
}

void CMeasurementRun::SetProductLayout(int layout)
{
    WinUtil::Trace("Start measurements - Layout '%s'\n", CLayout::At(layout).GetName().c_str());
    SendCommand(Util::String::Format("LL%.2X%.2X\r", unsigned(LayoutCode(layout)), unsigned(SpeakerSizeCode())),
                "Product layout");
}

Util::String CMeasurementRun::DspExchange(const char* token, const char* description)
{
    // The DSP takes its address, the token and three "11"s as one request: a
    // Stop in the middle would leave it waiting for the rest, deaf to the
    // commands that bring the product back. The check after it ends the run.
    const bool outer = shielded;
    shielded = true;
    try {
        SendCommand(IsHovan() ? "%V1F10\r" : "%VDB08\r", description);
        SendCommand(token, "");
        SendCommand("11", "");
        SendCommand("11", "");
        Util::String reply = SendCommand("11", "");
        shielded = outer;
        return reply;
    } catch (...) {
        shielded = outer;
        throw;
    }
}

Util::String CMeasurementRun::QueryStatus()
{
    StopWaits whole(host, shielded);
    Util::String line = DspExchange("59", "Query DSPC status");
    Util::String rest;
    if (Link().WaitForText("\r", statusWaitMs, rest))
        line += rest;
    line.TrimRight();
    return line;
}

void CMeasurementRun::PollUntilDone(int channel)
{
    const std::int64_t start = WinUtil::GetMilliseconds();
    int lastStatus = 0;
    for (bool done = false; !done;) {
        Wait(500);
        const Util::String line = QueryStatus();
        CheckAborted();
        unsigned first = 0, second = 0, third = 0, word = 0;
        char kind = 0;
        if (std::sscanf(line.c_str(), "%2X %2X %6X %c %6X", &first, &second, &third, &kind, &word) < 5 ||
            (kind != 'F' && kind != 'P'))
            Fail("Product status error: st=\"" + line + "\"");
        const int status = int(word & 0xFF);
        WinUtil::Trace("DSP Status=%d\n", status);
        switch (status) {
        case Measuring:
            if (status != lastStatus)
                Status("      MLS measurement...");
            break;
        case Calculating:
            if (status != lastStatus)
                Status("      Calculating impulse response...");
            break;
        case Complete:
            power[channel] = int((word >> 16) & 0xFF);
            snr[channel] = int((word >> 8) & 0xFF);
            Status(Util::String::Format("      Calculation complete; power=-%ddB, SNR=%ddB", power[channel],
                                        snr[channel]));
            WinUtil::Trace("Power=-%ddB SNR=%ddB\n", power[channel], snr[channel]);
            done = true;
            break;
        case NoResult:
            done = true;
            break;
        default:
            Fail(Util::String::Format("Product status error: status=%s", line.c_str()));
        }
        lastStatus = status;
        const std::int64_t elapsed = WinUtil::GetMilliseconds() - start;
        // A DSP that never finishes ends the run (once), and the cleanup follows.
        if (!done && elapsed > calculationLimitMs)
            Fail(Util::String::Format("Measurement timeout [waiting for calculations to complete for %d seconds]. "
                                      "Please power cycle the product, then retry.",
                                      int(elapsed / 1000)));
    }
}

double CMeasurementRun::SampleValue(const unsigned char* bytes)
{
    std::int32_t value = std::int32_t(bytes[0]) | std::int32_t(bytes[1]) << 8 | std::int32_t(bytes[2]) << 16;
    if (value & 0x800000)
        value -= 0x1000000;
    return value * (1.0 / 8388608.0);
}

bool CMeasurementRun::ReadResponse(std::vector<unsigned char>& bytes)
{
    if (cancel && cancel->IsCancelled())
        return false;
    MFCUtil::COrletFile::BlockEndStopScope blockEnds(Link(), cancel);
    TransferProgress progress{std::int64_t(bytes.size()), 0};
    try {
        Link().Read(IsHovan() ? 8 : 3, responseOffset, bytes.data(), int(bytes.size()), &progress);
        return true;
    } catch (const MFCUtil::StoppedAtBlockEnd&) {
        return false;
    }
}

void CMeasurementRun::TransferResponse(CMeasurement* measurement, int layout, int channel)
{
    std::vector<unsigned char> bytes(std::size_t(sampleCount) * bytesPerSample);
    {
        // The boot loader hears nothing but its own protocol: the product is
        // back in its text firmware (still in room-correction mode) before a
        // Stop ends the run, so that the cleanup's commands reach it.
        StopWaits whole(host, shielded);
        place = Place::BootLoader;
        Link().EnterMeasurementMode();
        Status("      Transferring data...");
        const bool complete = ReadResponse(bytes);
        if (complete) {
            Status("      Data transfer complete...");
            host.AdvanceProgress(channelShare / 3);
        }
        Link().LeaveMaintenanceMode(true, true);
        EnterRoomCorrection();
    }
    CheckAborted();
    std::vector<double> values(std::size_t(sampleCount), 0.0);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = SampleValue(bytes.data() + i * bytesPerSample);
    // The measurements list reads the samples as it paints.
    host.OnWindowThread([&] {
        if (double* samples = measurement->SetChannel(layout, channel, sampleCount, setup.sampleRate / 16.0,
                                                      snr[channel], power[channel]))
            std::copy(values.begin(), values.end(), samples);
    });
    host.OnChannelMeasured();
}

Util::String CMeasurementRun::Advice() const
{
    const CProduct* controller = GetFirstProduct();
    Util::String advice;
    if (controller && controller->IsTavin())
        advice = "Please check the input selection and connections (refer to the Configuration Program manual for "
                 "more information).\n";
    else
        advice = "Please check that the microphone is turned on and correctly connected to the " +
                 (controller ? controller->GetDefaultName() : Util::String("product")) +
                 " (refer to the Configuration Program manual for more information).\n";
    return advice + "When using an SPL meter the C weighting must be used; the recommended range is 90dB (80dB if "
                    "loudspeakers measured less than 75dB SPL during calibration).";
}

void CMeasurementRun::MeasureChannel(CMeasurement* measurement, int layout, int channel)
{
    const int thirdShare = channelShare / 3;
    host.AdvanceProgress(5);
    const Util::String name = CLayout::At(layout).GetChannelName(channel);
    Status(Util::String::Format("Starting measurement of %s [%s layout]...", name.c_str(),
                                CLayout::GetSharedName(layout, channel).c_str()));
    const CSpeaker* speaker = FindSpeakerForOutputChannel(channel);
    const bool subwoofer = speaker && speaker->IsSubwoofer();
    const int retries = GetRetries();
    const bool hovan = IsHovan();

    for (int attempt = 0; attempt <= retries;) {
        Link().SetBaudRate(9600);
        SendCommand(Util::String::Format("%%900%02X\r", 1u << channel), "");
        SetVolume(subwoofer ? subwooferVolume : mainVolume, channel);
        WinUtil::Trace("Begin measurement\n");
        power[channel] = notMeasured;
        snr[channel] = notMeasured;
        Link().SetBaudRate(9600);
        WinUtil::Trace("%s\n", "%%HV - HV mode true");
        SetHvMode(true);
        DspExchange("58", hovan ? "Hovan DSPC - MLS" : "Tavin DSPC - MLS");
        Wait(200);
        PollUntilDone(channel);
        SetHvMode(false);
        SetVolume(afterChannelVolume, channel);

        Util::String problem;
        if (power[channel] > maxPower)
            problem = Util::String::Format("Power is too low (-%ddB); the minimum acceptable level is -%ddB. %s",
                                           power[channel], maxPower, Advice().c_str());
        else if (snr[channel] < minSNR)
            problem = Util::String::Format(
                "Signal to noise ratio is too low (%ddB); the minimum acceptable level is %ddB. %s", snr[channel],
                minSNR, Advice().c_str());
        if (!problem.empty()) {
            // The first channel measured tells whether the microphone works at all.
            if (attempt == 0 && channel == 0 && layout == 0)
                Fail(problem);
            Util::GetCurrentStream().Warning("%s%s", problem.c_str(), attempt < retries ? " Retrying..." : "");
            ++attempt;
            continue;
        }

        TransferResponse(measurement, layout, channel);
        const int poor = subwoofer ? poorSNRSubwoofer : poorSNRMain;
        if (snr[channel] < poor) {
            Util::GetCurrentStream().Info("Signal to noise ratio is poor (%ddB). The minimum acceptable level is "
                                          "%ddB. Refer to manual for more information.",
                                          snr[channel], poor);
            ++attempt;
            continue;
        }
        break;
    }
    host.AdvanceProgress(thirdShare);
    host.AdvanceProgress(thirdShare);
    const Util::String complete = Util::String::Format("%s measurement complete", name.c_str());
    Util::Stream& stream = Util::GetCurrentStream();
    stream.PrintLine(complete.c_str());
    stream.Report(complete.c_str(), 3);
}

void CMeasurementRun::RunStore(const std::function<void()>& store)
{
    cancel = host.GetCancelToken();
    {
        StopWaits whole(host, shielded);
        MFCUtil::COrletFile::BlockEndStopScope blockEnds(Link(), cancel);
        try {
            store();
        } catch (const Util::CancelException&) {
            // Stopped where the boot loader listens for commands: it is left
            // before anything else is said to the product.
            if (Link().GetMode() == MFCUtil::COrletFile::maintenanceMode)
                Link().LeaveMaintenanceMode(true, false);
            if (!cancel || !cancel->IsCancelled())
                throw;
        }
    }
    CheckAborted();
}

void CMeasurementRun::RunSession(CMeasurement* measurement, const ChannelSelection& selection, int share)
{
    channelShare = share;
    cancel = host.GetCancelToken();
    SilentProgress silent;
    Util::PushProgressReporter linkProgress(silent);
    InitialiseProduct();
    for (int layout = 0; layout < CLayout::GetCount(); ++layout) {
        SetProductLayout(layout);
        for (int channel = 0; channel < channelCount; ++channel)
            if (CLayout::At(layout).HasChannel(channel) && selection[std::size_t(3 * channel + layout)] != 0 &&
                !CLayout::IsSharedChannel(layout, channel))
                MeasureChannel(measurement, layout, channel);
        Link().SetBaudRate(9600);
        SetVolume(restVolume, -1);
    }
    SendCommand("LMX\r", "Exit room correction mode");
    Wait(1000);
    Link().ResetToNormal(false);
    place = Place::Normal;
    // What follows the run (a store) goes to the simulated product's files.
    if (Link().IsOnSimulatedLine()) {
        Link().Close(true);
        host.ConnectToProduct();
    }
}

void CMeasurementRun::Cleanup()
{
    MFCUtil::COrletFile& link = Link();
    if (!link.IsOpen())
        return;
    // Developer mode outside the measuring: the link reaches the simulated
    // product's memory files, and there is no product to bring back.
    if (link.IsSimulating() && !link.IsOnSimulatedLine()) {
        link.Close(true);
        return;
    }
    // The cleanup runs after a Stop too: its own token keeps the commands
    // below from being refused.
    cancel = std::make_shared<Util::CancelToken>();
    const Util::CurrentTokenScope uncancelled(cancel);
    WinUtil::Trace("Cleanup...\n");
    // The link identified no product when it opened: the run never reached one.
    const bool everAnswered = link.GetProductID().IsIdentified();
    try {
        // The boot loader would take an "ID" for the start of a command frame.
        const bool inBootLoader = place == Place::BootLoader;
        const bool inMaintenance = link.GetMode() == MFCUtil::COrletFile::maintenanceMode;
        if (inBootLoader || inMaintenance || !link.Identify().IsIdentified())
            ResetProduct(inBootLoader);
    } catch (const std::exception& error) {
        WinUtil::Trace("\n\n* * * * * * * *\nError: %s\n", error.what());
        if (everAnswered) {
            Util::GetCurrentStream().Error(
                "Cleanup failed. Please turn the power to the product off and then on again.");
        } else {
            const CProduct* controller = GetFirstProduct();
            Util::GetCurrentStream().Error(
                "The %s did not answer. Check that it is switched on and connected to the computer, then try again.",
                controller ? controller->GetDefaultName().c_str() : "product");
        }
    }
    WinUtil::Trace("End cleanup\n");
    link.Close(true);
}

void CMeasurementRun::ResetProduct(bool inBootLoader)
{
    MFCUtil::COrletFile& link = Link();
    Status("Attempting to reset product state...");
    if (inBootLoader) {
        // Back to the text firmware, which is still in room-correction mode;
        // a boot loader that does not listen leaves the reset below to fail.
        try {
            link.LeaveMaintenanceMode(true, true);
        } catch (const Util::Exception&) {
        }
        EnterRoomCorrection();
    }
    const int mode = link.GetMode();
    if (mode == MFCUtil::COrletFile::normalMode || mode == MFCUtil::COrletFile::measurementMode) {
        link.Discard();
        try {
            link.SetBaudRate(9600);
            SetVolume(restVolume, -1);
            SendCommand("LMX\r", "Exit room correction mode");
            Wait(1000);
        } catch (const Util::Exception&) {
            // The reset below brings the product back whatever it said.
        }
        const CProduct* controller = GetFirstProduct();
        Status(Util::String::Format("Resetting the %s. Please wait.",
                                    controller ? controller->GetDefaultName().c_str() : "product"));
        link.ResetToNormal(false);
        link.WaitForCommandMode(15000, true);
    } else if (mode == MFCUtil::COrletFile::maintenanceMode) {
        link.LeaveMaintenanceMode(false, false);
    }
    place = Place::Normal;
    SetVolume(restVolume, -1);
    Util::GetCurrentStream().PrintLine("Done.");
}

}  // namespace Tulme
