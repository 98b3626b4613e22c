#pragma once

// A controller that keeps user types (so it holds the profile directory) with
// the crossover items of its three speaker layouts, loudspeakers placed at
// will, bass configurations chosen by row name, and room correction reset
// before and after each test.

#include "model/ModelTest.h"
#include "model/products/ProductClass.h"
#include "model/system/Speaker.h"
#include "roomcorrection/Windows.h"

#include "foundation/Stream.h"

#include <filesystem>
#include <string>
#include <vector>

class CTypeable;

// Keeps every report made on this thread while it lives.
class ReportLog : public Util::Stream {
public:
    ReportLog() : push(*this) {}
    void Report(const char* text, int level) override { reports.push_back({level, text}); }
    void ReportTo(const char* text, int level, int) override { Report(text, level); }
    // The reports of a level, in order.
    std::vector<std::string> At(int level) const;
    std::vector<std::pair<int, std::string>> reports;

private:
    Util::PushCurrentStream push;
};

// The profile-change notices given while it lives, in order.
class NoticeLog : public Tulme::IProfileListener {
public:
    NoticeLog() { Tulme::CPlotMeasurementForm::AddListener(this); }
    ~NoticeLog() override { Tulme::CPlotMeasurementForm::RemoveListener(this); }
    void OnProfileChange(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// Markup written into memory.
class TextStream : public Util::Stream {
public:
    TextStream() : Stream(unsigned{CREATE} | FORMAT_XML) {}
    void WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count) override;
    std::string Text();

private:
    std::string content;
};

// The children of a "tulme" element as the document writes them.
std::string WriteTulmeText();
// Reads them back into fresh records (everything reset first).
void ReadTulmeText(const std::string& children, const std::string& documentPath = {});

class RoomCorrectionTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Chooses the bass configuration row of that name for a speaker layout.
    static void SetBass(int layout, const char* row);
    static void SetCrossover(int layout, int hertz);
    // A generic loudspeaker (or subwoofer) at the position.
    static CSpeaker* Place(int position, bool subwoofer = false);
    // Front left, right and centre (output channels 0, 1 and 2) in one
    // measurement layout.
    static void PlaceThreeFronts();
    CTypeable& Controller() const;
    // Replaces the controller by one of another row (its class keeps user
    // types), made by the maker when one is given.
    void UseController(const CProductType* row, ProductMaker maker = {});

    std::filesystem::path dataFolder;
    CProduct* controller = nullptr;
    std::vector<ProductClass> makers;
};
