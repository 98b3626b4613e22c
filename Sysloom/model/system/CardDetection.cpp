// Card detection: the connected product lists its cards over the text
// command set, one line per card: a four-character code, two separators and
// the card's number (its instance + 1).

#include "foundation/CancelToken.h"
#include "foundation/Countdown.h"
#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "model/products/ModelDocument.h"
#include "model/products/UiThread.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr std::int64_t kSettleMicroseconds = 10'000'000;
constexpr const char* kSettleText = "Waiting for the product to restart...";
// Waits are taken in steps this long, so that a cancel ends them at once.
constexpr std::int64_t kWaitStepMicroseconds = 20'000;
// More card lines than any product holds: a product that goes on is broken.
constexpr int kMaxCardLines = 64;
// Only the code and the number matter; the rest of a longer line is ignored.
constexpr std::size_t kMaxCardLineLength = 64;

// The operation's cancel token and the worker thread's own.
class DetectionCancel {
public:
    DetectionCancel() : operation(GetProductLink().GetCancelToken()), thread(Util::GetCurrentCancelToken()) {}
    void ThrowIfCancelled() const
    {
        if (operation)
            operation->ThrowIfCancelled();
        thread->ThrowIfCancelled();
    }

private:
    Util::CancelToken* operation;
    std::shared_ptr<Util::CancelToken> thread;
};

// Gives the product time to settle after the fetch, on the current clock; the
// operation's progress counts the wait down.
void WaitForProductToSettle(const DetectionCancel& cancel)
{
    Platform::Clock& clock = Platform::CurrentClock();
    const std::int64_t end = clock.NowMicroseconds() + kSettleMicroseconds;
    for (;;) {
        cancel.ThrowIfCancelled();
        const std::int64_t left = end - clock.NowMicroseconds();
        if (left <= 0)
            break;
        Util::ReportCountdown(kSettleText, kSettleMicroseconds - left, kSettleMicroseconds);
        clock.Sleep(std::min(left, kWaitStepMicroseconds));
    }
    // The countdown's line goes; the bar stays full.
    Util::ReportProgress(100, 100);
}

// The card's number from the seventh character on, minus one; an unreadable
// number or one outside 1 to 8 is the first instance.
int ParseCardInstance(const Util::String& line)
{
    if (line.size() <= 6)
        return 0;
    const std::string text = line.substr(6);
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || number < 1 || number > 8)
        return 0;
    return static_cast<int>(number) - 1;
}

}  // namespace

CCardContainer::FoundCards CCardContainer::ReadCardList() const
{
    const DetectionCancel cancel;
    WaitForProductToSettle(cancel);
    GetModelDocument().ConnectToProduct(product, {}, true);

    ISerialLine& line = GetSerialLine();
    // Up to three questions of two seconds each come before the card list:
    // the user is told what they wait for.
    Util::ReportStep("Asking the product for its cards...");
    for (int attempt = 0; attempt < 3; ++attempt) {
        cancel.ThrowIfCancelled();
        if (line.Command("%%\r", 2000).compare(0, 9, "TEST MODE") == 0)
            break;
    }
    FoundCards found;
    Util::String text = line.Command("%C\r", 500);
    for (int count = 0; !text.empty(); ++count) {
        cancel.ThrowIfCancelled();
        if (count == kMaxCardLines) {
            Util::ReportWarning(Util::String::Format("The %s listed more than %d cards; the rest are ignored.",
                                                     product->GetDefaultName().c_str(), kMaxCardLines)
                                    .c_str());
            line.Discard();  // the rest of the flood must not meet the next command
            break;
        }
        if (text.size() > kMaxCardLineLength)
            text.resize(kMaxCardLineLength);
        if (text.size() >= 4) {
            const Util::String code = text.substr(0, 4);
            if (Util::IsDebuggerAttached())
                Util::GetTraceStream().Print(Util::String::Format("%%C found %s\n", text.c_str()).c_str());
            if (const CCardType* type = CCardType::FindInList(GetAllowedCardTypes(), code.c_str()))
                found.emplace_back(type, ParseCardInstance(text));
        }
        char lineFeed = 0;
        int received = 0;
        line.Read(&lineFeed, 1, &received, 50);
        text = line.ReadLine(500);
    }
    return found;
}

void CCardContainer::ReplaceCards(const FoundCards& found)
{
    const Util::Vector<CardInfo> before = cards;
    for (const CardInfo& info : before) {
        // An earlier removal may have taken this card with it.
        const bool fitted = std::any_of(cards.begin(), cards.end(),
                                        [&info](const CardInfo& other) { return other.card == info.card; });
        if (!fitted)
            continue;
        if (!IsBuiltIn(info.card) && CanRemoveCard(info.card))
            RemoveCard(info.card, false);
    }
    for (const auto& [type, instance] : found)
        if (!FindCard(type, instance))
            AddCard(type, instance, nullptr);
}

void CCardContainer::DetectCards()
{
    const FoundCards found = ReadCardList();
    GetUiThread().RunOnUiThread([this, &found] { ReplaceCards(found); });
}
