#include "foundation/ChangeRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// A record tells each kind of change once, in the order first noted, as it
// was last told; a retelling changes only what was noted.
TEST(ChangeRecordTest, EachKindIsToldOnceAsLastTold)
{
    Util::ChangeRecord record;
    record.Retell("memory", "written whole");
    EXPECT_EQ(record.Told(), "");
    record.Note("memory", "half written");
    record.Note("type", "runs type 2");
    record.Retell("memory", "written whole");
    record.Note("type", "runs type 3");
    EXPECT_EQ(record.Told(), "written whole runs type 3");
    EXPECT_EQ(record.ToldOf("memory"), "written whole");
    EXPECT_EQ(record.ToldOf("calibration"), "");
}

// A record is the run's: current on its thread while the run's scope lives.
// What a thread notes outside any run is kept nowhere, so that a later run on
// that thread (the user-interface thread's next one) never reads it as its own.
TEST(ChangeRecordTest, ARecordEndsWithItsRun)
{
    std::thread([] {
        Util::GetCurrentChangeRecord()->Note("memory", "half written");
        EXPECT_EQ(Util::GetCurrentChangeRecord()->Told(), "");

        const auto run = std::make_shared<Util::ChangeRecord>();
        {
            const Util::CurrentChangeRecordScope scope(run);
            Util::GetCurrentChangeRecord()->Note("type", "runs type 2");
            {
                const auto inner = std::make_shared<Util::ChangeRecord>();
                const Util::CurrentChangeRecordScope nested(inner);
                EXPECT_EQ(Util::GetCurrentChangeRecord(), inner);
            }
            EXPECT_EQ(Util::GetCurrentChangeRecord(), run);
        }
        EXPECT_EQ(run->Told(), "runs type 2");
        EXPECT_NE(Util::GetCurrentChangeRecord(), run);
        EXPECT_EQ(Util::GetCurrentChangeRecord()->Told(), "");
    }).join();
}

}  // namespace
