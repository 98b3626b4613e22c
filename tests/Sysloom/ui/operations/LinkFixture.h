#pragma once

// Operations over the real link: the product's boot loader on a
// pseudo-terminal, the link opened by the document's connection, and a count
// of the bytes the product takes in that holds the run at a chosen one.

#include "OperationFixture.h"

#include "BootLoader.h"
#include "ControllerOnLine.h"
#include "catalogues/Roles.h"
#include "comms/MaintenanceData.h"
#include "comms/OrletFile.h"
#include "comms/SerialLineAdapter.h"
#include "foundation/Exception.h"
#include "model/products/Product.h"
#include "model/system/CardContainer.h"
#include "model/system/Speaker.h"
#include "platform/Clock.h"
#include "support/StopMoment.h"
#include "support/serial/SimulatedProduct.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/ProductOperations.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/WaitUntil.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Opens the link on the product's pseudo-terminal and checks that the
// product connected is the one the operation is for.
class LinkDocument : public OperationDocument {
public:
    MFCUtil::COrletFile link;
    std::string path;

    void ConnectToProduct(CProduct* product, const Util::String&, bool identify) override
    {
        link.Open(path.c_str(), !identify, false);
        if (product && identify && FindProductTypeByIdentity(link.GetProductID()) != product->GetProductType())
            throw Util::Exception("The product connected is not the product selected.");
    }
};

// The model's serial line over the document's link while it lives: the text
// commands go over the link the memory transfers take.
class LineOverLink {
public:
    explicit LineOverLink(LinkDocument& document) : line(document.link), previous(GetSerialLine())
    {
        SetSerialLine(&line);
    }
    ~LineOverLink() { SetSerialLine(&previous); }
    LineOverLink(const LineOverLink&) = delete;
    LineOverLink& operator=(const LineOverLink&) = delete;

private:
    CSerialLineAdapter line;
    ISerialLine& previous;
};

// Counts the bytes the product takes in, as the link sent them, and holds the
// run at the chosen one until its Stop.
class ByteStop {
public:
    explicit ByteStop(TestSupport::SimulatedProduct& product) : product(product)
    {
        previous = product.SetByteHandler([this](unsigned char byte, std::int64_t now) {
            if (++count == at && moment)
                moment->Hold();
            return previous && previous(byte, now);
        });
    }
    ~ByteStop() { product.SetByteHandler(previous); }
    ByteStop(const ByteStop&) = delete;
    ByteStop& operator=(const ByteStop&) = delete;

    // Counts from nothing again; with a moment, holds the run at byte `byte` (from 1).
    void Arm(TestSupport::StopMoment* newMoment = nullptr, std::size_t byte = 0)
    {
        const auto lock = product.Lock();
        count = 0;
        moment = newMoment;
        at = byte;
    }
    std::size_t Count()
    {
        const auto lock = product.Lock();
        return count;
    }

private:
    TestSupport::SimulatedProduct& product;
    TestSupport::SimulatedProduct::ByteHandler previous;
    std::size_t count = 0;
    std::size_t at = 0;
    TestSupport::StopMoment* moment = nullptr;
};

// The bytes a table stops a run at, counted from 1 over the total a whole run
// of it took (received: the text the product took in meanwhile): the first
// three; the first two of the reset into the boot loader, of a controller's
// card detection and of a switch of type, and the carriage return the
// product acts on; and twelve spread over the rest. In order, each once.
inline std::vector<std::size_t> StopPoints(const std::string& received, std::size_t total)
{
    std::vector<std::size_t> points = {1, 2, 3};
    for (const char* text : {"!Z\r", "%%\r", "%C\r", "TY"})
        if (const std::size_t at = received.find(text); at != std::string::npos)
            points.insert(points.end(), {at + 1, at + 2, received.find('\r', at) + 1});
    constexpr int spread = 12;
    for (int k = 1; k <= spread; ++k)
        points.push_back(total * std::size_t(k) / (spread + 1));
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// The maintenance commands the boot loader took since it had taken that
// many, each once, by number.
inline std::vector<int> CommandsTaken(const TestSupport::BootLoader& loader, std::size_t before)
{
    std::vector<int> taken;
    const auto commands = loader.Commands();
    for (std::size_t i = before; i < commands.size(); ++i)
        taken.push_back(commands[i].number);
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    return taken;
}

class LinkTest : public OperationTest {
protected:
    // A Hovan's or a Tavin's store checks for front loudspeakers that it can
    // feed: a front pair placed, with the first output card the controller
    // takes that feeds them. False when that failed.
    bool PlaceFrontLoudspeakersItFeeds(CProduct& controller)
    {
        if (!InsertSpeaker(SpeakerRoles::GenericActive(), CSpeakerType::FrontLeft, true, false))
            return false;
        CCardContainer* cards = controller.GetCardContainer();
        if (!cards)
            return false;
        operationPrompt.cardInstanceChoice = 0;
        for (const CCardType* const* type = cards->GetAllowedCardTypes();
             type && *type && !CanWireAllSpeakers(false, nullptr); ++type) {
            CCard* card = nullptr;
            if (cards->AddCard(*type, -1, &card) && !CanWireAllSpeakers(false, nullptr))
                cards->RemoveCard(card, false);
        }
        return CanWireAllSpeakers(false, nullptr);
    }
    // A new document, in place of the fixture's, whose link opens the
    // product's pseudo-terminal; it is the model's link from now on. Null
    // when the document cannot start.
    LinkDocument* UseLinkDocument(const std::string& path)
    {
        doc.reset();
        auto linked = std::make_unique<LinkDocument>();
        linked->path = path;
        LinkDocument& document = *linked;
        doc = std::move(linked);
        if (!doc->OnNewDocument())
            return nullptr;
        SetProductLink(&document.link);
        return &document;
    }
    // The areas a store writes: the flash, the settings and the tuner's.
    static constexpr int watchedAreas[] = {0, 2, 7};
    static std::vector<std::vector<unsigned char>> Memory(TestSupport::BootLoader& loader)
    {
        std::vector<std::vector<unsigned char>> all;
        for (int area : watchedAreas)
            all.push_back(loader.Memory(Maintenance::FindArea(area)->code));
        return all;
    }
    // The memory a store finds: other than what it writes.
    static void SetOldMemory(TestSupport::BootLoader& loader)
    {
        for (int area : watchedAreas)
            loader.SetMemory(Maintenance::FindArea(area)->code,
                             area == 0 ? std::vector<unsigned char>(0x100000, 0xFF)
                                       : std::vector<unsigned char>(0x10000, 0xEE));
    }
    // The window opened as its menu opens it, `use` run in it: the Store page
    // embedded in the main window, shown; any other modal, closed as a user
    // closes it when it is left open.
    static void InWindow(COrletDialog& window, QWidget& mainWindow, bool embedded, const std::function<void()>& use)
    {
        if (embedded) {
            EXPECT_TRUE(window.CreateEmbedded());
            mainWindow.show();
            use();
            return;
        }
        MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget*) { use(); });
        window.DoModal();
    }
    // Once the run has ended and its worker is gone: its lines, the last of
    // which its worker sent on its way out.
    static std::vector<std::string> FinalLines(MFCUtil::CAsyncOpDialog& dialog)
    {
        EXPECT_TRUE(UiCheck::WaitUntil([&] { return !dialog.IsRunning() && !dialog.HasWorker(); }, 60000));
        std::vector<std::string> lines;
        UiCheck::WaitUntil(
            [&] {
                lines = StatusLines(dialog);
                return !lines.empty() && lines.back().rfind("Cancelling ", 0) != 0;
            },
            10000);
        return lines;
    }
};

// One product of a table of operation windows on its pseudo-terminal,
// answering as its boot loader: the document's link opened on it, the
// model's serial line over that link, and the bytes it takes counted.
class LinkProductTest : public LinkTest {
protected:
    void TearDown() override
    {
        SetProductLink(&operationLink);
        line.reset();
        LinkTest::TearDown();
    }

    // The product of the type on the line; false when the document cannot
    // start.
    bool PutOnTheLine(const CProductType& row)
    {
        onTheLine = std::make_unique<TestSupport::ControllerOnLine>(row.GetCode(), TestSupport::BootLoader::Options{});
        simulated = &onTheLine->Simulated();
        loader = &onTheLine->Loader();
        clock = std::make_unique<Platform::ScopedClock>(simulated->Clock());
        bytes = std::make_unique<ByteStop>(*simulated);
        document = UseLinkDocument(simulated->SlavePath());
        if (!document)
            return false;
        // A controller's card detection and a reset to a type talk over it too.
        line = std::make_unique<LineOverLink>(*document);
        return true;
    }
    // A whole run of the operation's window as the table opens it, checked
    // as the table checks a whole run.
    virtual void RunWhole(ProductOperation operation) = 0;
    // What the operation finds in the product: old memory for a store, a
    // user type for the type operations to work on (a whole store makes it,
    // a Refresh reads it).
    void Prepare(ProductOperation operation)
    {
        switch (operation) {
        case ProductOperation::Store:
        case ProductOperation::StorePage:
            SetOldMemory(*loader);
            break;
        case ProductOperation::DeleteType:
        case ProductOperation::DeleteAllTypes:
        case ProductOperation::RenameType:
            for (const auto made : {ProductOperation::Store, ProductOperation::RefreshTypes}) {
                RunWhole(made);
                if (HasFailure())
                    return;
            }
            break;
        default:
            break;
        }
    }
    // A rename's window given the other of two names at each run, so that
    // each whole rename changes the name the product holds.
    void NameAnew(COrletDialog& window)
    {
        if (auto* edit = qobject_cast<QLineEdit*>(MFCUtil::GetDlgItem(&window, COrletDialog::IDC_NEW_NAME)))
            edit->setText(QString::fromLatin1(++renames % 2 ? "Cinema" : "Film"));
    }

    // The product of the type on its line, with its boot loader, and its
    // card list once the document's product is set up (SetCardsOf).
    std::unique_ptr<TestSupport::ControllerOnLine> onTheLine;
    TestSupport::SimulatedProduct* simulated = nullptr;
    std::unique_ptr<Platform::ScopedClock> clock;
    TestSupport::BootLoader* loader = nullptr;
    std::unique_ptr<ByteStop> bytes;
    LinkDocument* document = nullptr;
    std::unique_ptr<LineOverLink> line;
    CProduct* product = nullptr;

private:
    int renames = 0;
};
