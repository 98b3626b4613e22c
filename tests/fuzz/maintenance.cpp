// The host side of the maintenance protocol: whatever a product answers, the
// link identifies it, enters maintenance mode, reads, writes or erases, or
// fails with a Util::Exception; it never reads or writes past its buffers. The
// product on the pseudo-terminal takes every byte the link sends and answers,
// to the first of them, with the input after its first byte, which picks the
// operation. Its clock is the process's, so time-outs take no real time.

#include "FuzzInput.h"
#include "comms/OrletFile.h"
#include "foundation/Exception.h"
#include "platform/Clock.h"
#include "support/serial/SimulatedProduct.h"

#include <string>
#include <vector>

namespace MaintenanceFuzz {

using MFCUtil::COrletFile;

namespace {

void Run(COrletFile& link, int operation)
{
    std::vector<unsigned char> buffer(300, 0x5A);
    switch (operation) {
        case 0:
            link.Read(2, 100, buffer.data(), int(buffer.size()), nullptr);
            break;
        case 1:
            link.Write(2, 100, buffer.data(), int(buffer.size()), nullptr);
            break;
        case 2:
            link.EraseSegments(0, Util::Vector<int> {5, 6});
            break;
        case 3:
            link.ReadIdentity(true);
            break;
        default:
            link.Command("BN0", 500);
            break;
    }
}

}  // namespace

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int operation = data[0] % 6;
    const std::string answers(reinterpret_cast<const char*>(data) + 1, size - 1);
    TestSupport::SimulatedProduct product;
    const Platform::ScopedClock clock(product.Clock());
    bool answered = false;
    product.SetByteHandler([&](unsigned char, std::int64_t) {
        if (!std::exchange(answered, true))
            product.Reply(answers);
        return true;
    });
    const FuzzInput::QuietReports quiet;
    {
        COrletFile link;
        try {
            // Operation 5 is the identification that opening does.
            link.Open(product.SlavePath().c_str(), operation != 5, false);
            if (operation != 5)
                Run(link, operation);
        } catch (const Util::Exception&) {
        }
    }
    product.SetByteHandler({});
    return 0;
}

}  // namespace MaintenanceFuzz
