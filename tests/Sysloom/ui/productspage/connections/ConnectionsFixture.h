#pragma once

// The connection dialogs and lists over the model's fakes: products of small
// test rows whose connectors a test chooses, and a modal dialog run with the
// user's clicks and keys.

#include "model/ModelTest.h"
#include "model/products/ProductType.h"
#include "model/system/ConnectionType.h"

#include <functional>
#include <memory>
#include <vector>

class CConnection;
class QWidget;

namespace MFCUtil {
class CDialogBase;
}

class ConnectionsTest : public ModelTest {
protected:
    static constexpr std::uint64_t kInput = ConnectorFlag::Input;
    static constexpr std::uint64_t kOutput = ConnectorFlag::Output;
    static constexpr std::uint64_t kBoth = ConnectorFlag::Directions;

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A product of a row of its own: the type flags and connectors given.
    CProduct* MakeProduct(std::uint32_t typeFlags, const std::vector<CConnectionType>& connectors,
                          const char* code = "TESTPRD");
    static CConnectionType Connector(std::uint32_t kind, std::uint64_t flags, const char* label = "<AUTO>")
    {
        return CConnectionType(kind, flags, label);
    }
    // Links the two; the test fails when the rules refuse it.
    static void Link(CConnection* from, CConnection* to);

    // Runs the dialog modally; act plays the user on it while it is open.
    // Answers DoModal's result.
    static int RunModal(MFCUtil::CDialogBase& dialog, const std::function<void(QWidget&)>& act);

private:
    std::vector<std::unique_ptr<CProductType>> rows;
};
