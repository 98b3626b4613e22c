// The start-up port scan over two products' boot loaders on pseudo-terminals:
// what it offers, what an answer leads to, and how it stops.

#include "platform/SerialPortNames.h"
#include "AppTestSupport.h"

#include "BootLoader.h"
#include "app/PortScan.h"
#include "document/ConfigDoc.h"
#include "foundation/CancelToken.h"
#include "model/ModelTest.h"
#include "platform/Clock.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/MessageBox.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A product on a pseudo-terminal, answering "ID" as the model it is.
struct Product {
    // The identity text handed to the simulation starts with the model, then a carriage return and
    // a serial number line; the loader gets the bare model as its "ID" answer.
    explicit Product(const std::string& model) : simulated(model + "\rS/N 1"), loader(simulated, Options(model)) {}
    // Static because the constructor calls it in its initialiser list, before the object is
    // complete.
    static TestSupport::BootLoader::Options Options(const std::string& model)
    {
        TestSupport::BootLoader::Options options;
        options.idAnswer = model;
        return options;
    }
    // Must stay declared before loader, which is constructed on it; members are built in this
    // order and destroyed in reverse.
    TestSupport::SimulatedProduct simulated;
    TestSupport::BootLoader loader;
};

// Holds the document that identifies ports and the record of what each callback saw, in call
// order, for the tests to compare.
class PortScanTest : public ModelTest {
protected:
    void SetUp() override
    {
        AppTest::App();
        ModelTest::SetUp();
        doc = std::make_unique<CConfigDoc>();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so the document goes before what the base fixture set up.
        doc.reset();
        ModelTest::TearDown();
    }

    // Runs a scan over the two products with the answers given in order;
    // answers the ports it identified, the questions and the fetches.
    void Scan(std::vector<int> answers)
    {
        Product tavin("9TV40");
        Product mirta("9MR10");
        const Util::String first = tavin.simulated.SlavePath().c_str();
        const Util::String second = mirta.simulated.SlavePath().c_str();
        // The products, the context and the port names are declared before the scan and so outlive
        // it, which the callbacks' reference captures rely on.
        QObject context;
        CPortScan scan(&context);
        scan.Start({
            [&] { return Util::Vector<Util::String>{first, second}; },
            [&](const Util::String& port) {
                {
                    // Noted before identification, so a port counts as tried whatever comes of it.
                    // The inner block releases the lock before the slow call.
                    std::lock_guard lock(mutex);
                    tried.push_back(port.c_str());
                }
                // Each product has its own simulated clock, so the one belonging to this port is
                // put in force for the length of the identification.
                Platform::ScopedClock clock{port == first ? tavin.simulated.Clock() : mirta.simulated.Clock()};
                return doc->IdentifyPort(port);
            },
            [&](const Util::String& text) {
                questions.push_back(text.c_str());
                // Answers are used up from the front, and a question beyond the last gets No. With
                // {IDYES, IDNO} the first port is accepted and the second declined.
                const int answer = answers.empty() ? MFCUtil::IDNO : answers.front();
                if (!answers.empty())
                    answers.erase(answers.begin());
                return answer;
            },
            [&](const Util::String& port) { fetches.push_back(port.c_str()); },
        });
        // Questions are run by this thread's event loop, so it has to keep pumping; simply
        // blocking would leave the scan waiting for its answer. The deadline turns a hang into a
        // failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (scan.IsRunning() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(scan.IsRunning());
        // One more pass delivers anything queued just as the scan ended, before the tests look at
        // the records.
        QCoreApplication::processEvents();
        // Filled in only here, so tests can use ports only after Scan has returned.
        ports = {first.c_str(), second.c_str()};
    }

    std::unique_ptr<CConfigDoc> doc;
    // Guards tried, which the identify callback appends to.
    std::mutex mutex;
    std::vector<std::string> tried;
    std::vector<std::string> questions;
    std::vector<std::string> fetches;
    std::vector<std::string> ports;
};

TEST_F(PortScanTest, YesOffersTheFetchWithThatPortAndTheScanGoesOn)
{
    Scan({MFCUtil::IDYES, MFCUtil::IDNO});
    EXPECT_EQ(tried, ports);
    // An assertion rather than an expectation, since questions[0] is read next.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], CPortScan::QuestionText(CProductType::GetName(FindProductTypeByIdentity(
                                                        Util::ProductID("9TV40"))),
                                                    ports[0].c_str())
                                .c_str());
    EXPECT_EQ(fetches, std::vector<std::string>{ports[0]});
}

TEST_F(PortScanTest, NoToAllLeavesTheOtherPortsUntried)
{
    Scan({MFCUtil::IDNOTOALL});
    EXPECT_EQ(tried, std::vector<std::string>{ports[0]});
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(fetches.empty());
}

TEST_F(PortScanTest, StoppingWhileAQuestionWaitsDropsItWithoutWaitingForTheUser)
{
    QObject context;
    CPortScan scan(&context);
    int asked = 0;
    scan.Start({
        [] { return Util::Vector<Util::String>{"COM1", "COM2"}; },
        [](const Util::String&) { return FindProductTypeByIdentity(Util::ProductID("9TV40")); },
        [&asked](const Util::String&) { return ++asked, MFCUtil::IDYES; },
        [](const Util::String&) { FAIL() << "no fetch after a stop"; },
    });
    // The question is queued for the user-interface thread, which does not
    // run it before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // No events have been pumped since Start, so no answer can have been given; Stop has to
    // succeed within its five seconds regardless.
    EXPECT_TRUE(scan.Stop(5000));
    // Gives a question still left in the queue its chance to run, so that a zero count shows it
    // was dropped and not merely delayed.
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(scan.IsRunning());
}

TEST_F(PortScanTest, StoppingCutsASilentPortShortAndTriesNoOther)
{
    TestSupport::SimulatedProduct silent;
    silent.RunInRealTime();
    silent.InjectFault(TestSupport::SimulatedProduct::Fault::Silence, 0);
    const Util::String port = silent.SlavePath().c_str();
    // Guards identifying and cutShort, which the identify callback and the test body share.
    std::mutex entered;
    std::condition_variable enteredChanged;
    int identifying = 0;
    bool cutShort = false;
    QObject context;
    CPortScan scan(&context);
    scan.Start({
        [&] { return Util::Vector<Util::String>{port, port}; },
        [&](const Util::String& tried) {
            {
                // Released before IdentifyPort; held through it, it would keep the test body from
                // waking to call Stop.
                std::lock_guard lock(entered);
                ++identifying;
            }
            enteredChanged.notify_all();
            const CProductType* type = doc->IdentifyPort(tried);
            std::lock_guard lock(entered);
            // Read inside the callback because the current token belongs to the running scan. It
            // is true only if the stop came before identification returned.
            cutShort = Util::GetCurrentCancelToken()->IsCancelled();
            return type;
        },
        [](const Util::String&) { return MFCUtil::IDNO; },
        [](const Util::String&) {},
    });
    {
        std::unique_lock lock(entered);
        // The predicate covers a notification sent before this wait began. Stopping only after it
        // holds ensures that identification has been entered.
        enteredChanged.wait(lock, [&] { return identifying > 0; });
    }
    // The silent port takes its whole identification time unless the stop
    // reaches the wait it is in.
    EXPECT_TRUE(scan.Stop(60000));
    std::lock_guard lock(entered);
    EXPECT_TRUE(cutShort);
    // The list names the same port twice, so going on after the stop would have made this 2.
    EXPECT_EQ(identifying, 1);
}

TEST(PortScanRules, OnlyControlBusProductsThatCanBeFetchedAreOffered)
{
    EXPECT_FALSE(CPortScan::IsFetchable(nullptr));
    // A COM name is followed by its device path, numbered one lower: COM3 gives ttyS2 under the
    // current device root. Other names, as below, appear alone.
    EXPECT_EQ(CPortScan::QuestionText("9TV40", "COM3"), "There is an Orvane 9TV40 connected to COM3 (" +
                                                            Platform::CurrentSerialRoots().dev +
                                                            "/ttyS2).\nDo you wish to fetch from the 9TV40 now?");
    EXPECT_EQ(CPortScan::QuestionText("9TV40", "/dev/serial/by-id/usb-A"),
              "There is an Orvane 9TV40 connected to /dev/serial/by-id/usb-A.\nDo you wish to fetch from the 9TV40 now?");
}

}  // namespace
