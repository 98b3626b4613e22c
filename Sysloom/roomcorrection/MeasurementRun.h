#pragma once

// The measurement run: the conversation with the controller while the room is
// measured. It puts the controller into room-correction mode, sets up its
// measurement input, tells it the product layout of each measurement layout,
// has its DSP measure one loudspeaker at a time (polling its status, judging
// level and signal-to-noise, retrying), reads each impulse response out of
// product memory into the measurement, and leaves the mode again. Cleanup
// brings the product back after a run that failed or was stopped.
//
// Everything here runs on the room-correction page's worker thread; the page
// reaches the operation, the link and the progress through the host. Waits go
// by the platform clock in short slices and end at a Stop.

#include "foundation/String.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace MFCUtil {
class COrletFile;
}
namespace Util {
class CancelToken;
}

namespace Tulme {

class CMeasurement;

// What the run needs of the document's measurement card.
struct MeasurementSetup {
    Util::String cardCommand;  // the card's four-character command ("AT" and two digits)
    int sampleRate = 48000;    // the card's rate; the responses come at a sixteenth of it
    int cardAddress = 0;       // the card's instance (0 on a Hovan-family controller)
    int inputNumber = 0;       // 0..9
    int sensitivity = 0;       // 0..9
};

// The document's measurement card, input and sensitivity; none when the
// document names no card of the table of measurement cards.
std::optional<MeasurementSetup> MeasurementSetupFromDocument();
// Why a run cannot begin without that card.
extern const char* const noMeasurementCardText;

// What the run asks of the operation it runs in.
class IMeasurementRunHost {
public:
    virtual ~IMeasurementRunHost() = default;

    // The application's link to the controller.
    virtual MFCUtil::COrletFile& GetLink() = 0;
    // Opens the link to the controller, identifying it.
    virtual void ConnectToProduct() = 0;
    // The operation's cancel token (the worker's current one).
    virtual std::shared_ptr<Util::CancelToken> GetCancelToken() = 0;
    // How long a Stop waits for the worker; -1 while the worker must not be
    // left behind (a status query is under way).
    virtual void SetCancelTimeout(int milliseconds) = 0;
    // Moves the operation's progress on by points (of 100).
    virtual void AdvanceProgress(int points) = 0;
    // A channel of the measurement got new samples: the page repaints.
    virtual void OnChannelMeasured() {}
    // Runs the work where the page's windows read the measurement (there
    // and then by default).
    virtual void OnWindowThread(const std::function<void()>& work) { work(); }
    // The measurement card, input and sensitivity (the document's by default).
    virtual std::optional<MeasurementSetup> GetSetup() { return MeasurementSetupFromDocument(); }
};

class CMeasurementRun {
public:
    static constexpr int notMeasured = 2147483647;
    static constexpr int channelCount = 8;
    // 3 × channel + measurement layout: non-zero measures that pair.
    using ChannelSelection = std::array<unsigned char, 24>;

    // Volumes the run uses.
    static constexpr int mainVolume = 87, subwooferVolume = 99, afterChannelVolume = 50, restVolume = 65;
    // Judging a channel: power (dB of attenuation) and signal-to-noise limits.
    static constexpr int maxPower = 44, minSNR = 18, poorSNRMain = 40, poorSNRSubwoofer = 36;
    // The impulse response in product memory.
    static constexpr int sampleCount = 16384;
    static constexpr int responseOffset = 0x18000;

    explicit CMeasurementRun(IMeasurementRunHost& host);

    // Seconds a run over that many channels takes, by the "Transfer rate"
    // option; 0 without measurement layouts.
    static int EstimateDuration(int channels);
    // The stored "Retries" setting, 3 when outside 0..9.
    static int GetRetries();

    // The operations.
    // Runs a store through the product's boot loader (its settings before a
    // run, the profiles after one): a Stop before the store writes ends it at
    // the end of a block, one while it writes waits for its last write (the
    // store holds it off); then the product is taken out of its boot loader
    // and the operation ends ("Aborted").
    void RunStore(const std::function<void()>& store);
    // The link's own waits leave the operation's progress alone: it moves by
    // the host's AdvanceProgress.
    void RunSession(CMeasurement* measurement, const ChannelSelection& selection, int channelShare);
    void Cleanup();

    // Their steps.
    Util::String SendCommand(const Util::String& command, const Util::String& description, int timeoutMs = -1);
    void SetHvMode(bool on);
    void SetVolume(int volume, int indent);
    void InitialiseProduct();
    // Developer mode: the run talks to the simulated controller's serial line.
    void OpenSimulatedLine();
    void SetProductLayout(int layout);
    void MeasureChannel(CMeasurement* measurement, int layout, int channel);

    // The "LL" command's codes for a measurement layout.
    static int LayoutCode(int layout);
    static int SpeakerSizeCode();
    // Samples of the 24-bit little-endian form, full scale ±1.
    static double SampleValue(const unsigned char* bytes);

    // Where the product is, as far as the run knows. The link's measurement
    // mode stands both for room-correction mode, which the text commands
    // leave, and for the boot loader's measurement mode, which only the
    // maintenance protocol leaves.
    enum class Place { Normal, RoomCorrection, BootLoader };
    Place GetPlace() const { return place; }

    int GetCurrentVolume() const { return currentVolume; }
    int GetPower(int channel) const { return power.at(channel); }
    int GetSNR(int channel) const { return snr.at(channel); }

private:
    MFCUtil::COrletFile& Link() const;
    bool IsHovan() const;
    // Ends the run with "Aborted" (a Util::CancelException) once Stop was pressed.
    void CheckAborted() const;
    // A pause that a Stop ends.
    void Wait(int milliseconds) const;
    void Status(const Util::String& text) const;
    [[noreturn]] void Fail(const Util::String& text) const;
    // The DSP addressed, the token and the three "11"s after it, never cut
    // short by a Stop; the reply to the last "11".
    Util::String DspExchange(const char* token, const char* description);
    // One status query of the DSP: its status line.
    Util::String QueryStatus();
    // Polls until the DSP is done (power and SNR stay unmeasured when it
    // finished without result).
    void PollUntilDone(int channel);
    void TransferResponse(CMeasurement* measurement, int layout, int channel);
    // Reads the impulse response; false when a Stop ended the transfer at the
    // end of a block, the product's boot loader told to drop the rest.
    bool ReadResponse(std::vector<unsigned char>& bytes);
    void EnterRoomCorrection();
    // The cleanup's way back to the text firmware in normal mode.
    void ResetProduct(bool inBootLoader);
    Util::String Advice() const;

    IMeasurementRunHost& host;
    std::shared_ptr<Util::CancelToken> cancel;
    // A status query is under way: a Stop waits for its end.
    bool shielded = false;
    MeasurementSetup setup;
    int currentVolume = -1;
    std::array<int, channelCount> power;
    std::array<int, channelCount> snr;
    int channelShare = 0;
    Place place = Place::Normal;
};

}  // namespace Tulme
