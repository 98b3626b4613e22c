/*
 * Checks the catalogue of source types against a literal table, with each row's connectors
 * condensed into a line of shorthand. The helper turns the connector list of a live row into the
 * same notation, so order, direction, grouping and kind are all compared in one string. Further
 * tests cover the labelling of grouped connectors and the lookup of source rows by code. The order
 * of the rows matters, since rows are compared by index and the lookups name fixed positions.
 */
#include "CatalogueTestSupport.h"

#include "model/system/Connection.h"

namespace {

struct SourceRow {
    const char* code;
    const char* shortCode;
    std::uint32_t flags;
    int slot;
    const char* longName;
    const char* connectors;  // kind codes, with "<" for an input, "=" for both, "*" for a group member
};

// Connector shorthand: kind code, preceded by "<" for an input, "=" for an
// input/output and "*" for a grouped output; plain codes are outputs.
const SourceRow kSources[] = {
    {"8-Track", "8Trk", 0x2000, 2, "8-Track player", "X <X"},
    {"BD Player", "BD", 0x2000, 8, "Blu-ray disc player", "*A *A *A D O H Y S V"},
    {"CD", "CD", 0x2000, 0, "CD player", "A D O"},
    {"CDR", "CDR", 0x2000, 0, "CD recorder", "A D O <A <D <O"},
    {"Cable", "Cable", 0x2000, 7, "Cable source", "A O V S Y"},
    {"Camera", "Cam", 0x2000, 5, "Digital camera", "A V S"},
    {"CD Changer", "Chng", 0x2000, 0, "CD changer", "A D O"},
    {"Computer", "PC", 0x2000, 2, "Computer", "A D U <A <D V S Y I <V <S <Y"},
    {"DAB", "DAB", 0x2000, 1, "Digital radio", "A D O"},
    {"DAT", "DAT", 0x2000, 4, "Digital audio tape recorder", "<A <D <O A D O"},
    {"DVD", "DVD", 0x2000, 8, "DVD player", "A D KX O V S Y I H"},
    {"DVDA", "DVDA", 0x2000, 8, "DVD audio player", "A D O *A *A *A"},
    {"DVDR", "DVDR", 0x2000, 8, "DVD recorder", "A D O V S Y <A <D <O <V <S <Y"},
    {"Game", "Game", 0x2000, 11, "Game console", "A D O V S Y E H"},
    {"Headphone Amp.", "HAmp", 0, 12, "Headphones amplifier", "<A <D"},
    {"HDTV", "HDTV", 0x2000, 3, "Integrated digital television", "A D O V S E <H"},
    {"iPod", "iPod", 0x2000, 4, "Apple iPod MP3 player", "A O <A <O"},
    {"Laserdisc", "LD", 0x2000, 11, "Laserdisc player", "A O V S L"},
    {"LP", "LP", 0x2000, 2, "Turntable", "A"},
    {"MP3", "MP3", 0x2000, 4, "MP3 player", "A O <A <O"},
    {"Minidisc", "MD", 0x2000, 4, "Minidisc player", "A O <O"},
    {"Mixer", "Mixer", 0x2000, 2, "Mixer", "A <A <A <A"},
    {"Mixing Desk", "MixD", 0x2000, 2, "Mixing desk", "A D <A <D"},
    {"Network Audio", "NetAP", 0x2000, 2, "Network audio player", "A D O"},
    {"Network Media", "NetMP", 0x2000, 2, "Network media player", "A D O H Y S V"},
    {"PVR", "PVR", 0x2000, 10, "Personal video recorder", "A R V S Y E <A <R <V <S <Y"},
    {"Radio", "Radio", 0x2000, 1, "Radio", "A"},
    {"SACD", "SACD", 0x2000, 2, "Super audio compact disc player", "D V S Y *A *A *A"},
    {"SVHS", "SVHS", 0x2000, 10, "SuperVHS player", "<A <V <S =E =E A V S"},
    {"Satellite", "Sat", 0x2000, 5, "Satellite decoder", "A O V S Y I"},
    {"Display", "Dsply", 0, 12, "LCD or plasma display", "<A <V <S <Y <E <I <H"},
    {"DVI4x1", "DV4x1", 0, 12, "4 x 1 DVI Switcher", "<I <I <I <I I"},
    {"Server", "Svr", 0x2000, 4, "Sound server", "V S A D <A <D"},
    {"TV", "TV", 0x2000, 3, "Television", "A V =E <E <A <V <S <Y <H"},
    {"Tape", "Tape", 0x2000, 4, "Tape deck", "A <A"},
    {"VCD", "VCD", 0x2000, 0, "Video CD player", "A D O V S"},
    {"VCR", "VCR", 0x2000, 9, "Video cassette recorder", "A V =E =E <A <V"},
};

// Writes the connectors in list order, separated by single blanks. For example, a plain audio
// output followed by an audio input gives "A <A", as the "Tape" row expects.
std::string Shorthand(const CConnections& connectors)
{
    std::string text;
    for (const CConnection* c : connectors) {
        if (!text.empty())
            text += ' ';
        const std::uint64_t flags = c->GetType().GetFlags();
        // The whole flag word is compared, not single bits, so each connector gets at most one
        // mark. 0x3000000 is the input bit 0x1000000 together with the output bit 0x2000000, and
        // 0x2100000 is an output with the group bit 0x100000. Any other combination, such as a
        // grouped input, becomes "?" and fails the comparison, since no expected text contains
        // that mark.
        if (flags == 0x3000000)
            text += '=';
        else if (flags == 0x1000000)
            text += '<';
        else if (flags == 0x2100000)
            text += '*';
        else if (flags != 0x2000000)
            text += '?';
        // A code can be longer than one letter, as "KX" is in the "DVD" row, so the blanks are
        // what separate the connectors.
        text += CConnectionType::KindCode(c->GetKind());
    }
    return text;
}

using SourceTypesTest = CataloguesTest;

TEST_F(SourceTypesTest, RowsFieldByField)
{
    const auto table = SourceTypes();
    // Stops the test on a different length, because the loop uses the table's size to index
    // kSources.
    ASSERT_EQ(table.size(), std::size(kSources));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(kSources[i].code);
        const CProductType* row = table[i];
        EXPECT_STREQ(row->GetCode(), kSources[i].code);
        EXPECT_STREQ(row->GetShortCode(), kSources[i].shortCode);
        EXPECT_EQ(row->GetFlags(), kSources[i].flags);
        EXPECT_EQ(row->GetFlags2(), 0u);
        // The rows without the 0x2000 flag are the three that have slot 12: "Headphone Amp.",
        // "Display" and "DVI4x1". The flagged rows use slots 0 to 11, and several of them may
        // share one.
        EXPECT_EQ(row->GetSourceSlot(), kSources[i].slot);
        EXPECT_EQ(row->GetLongName(), kSources[i].longName);
        EXPECT_EQ(row->GetFileName(), "");
        EXPECT_EQ(row->GetCommsType(), 0);
        EXPECT_EQ(Shorthand(row->GetConnections()), kSources[i].connectors);
    }
}

TEST_F(SourceTypesTest, OnlyTheBluRayGroupIsLabelledAndNumbered)
{
    for (const CProductType* row : SourceTypes()) {
        const bool bluRay = std::string(row->GetCode()) == "BD Player";
        for (int i = 0; i < row->GetConnections().GetCount(); ++i) {
            const CConnectionType& type = row->GetConnections()[i]->GetType();
            // The first three connectors of "BD Player" are its grouped audio outputs, and they
            // are labelled "1", "2" and "3". "DVDA" and "SACD" have grouped outputs too, but
            // theirs keep the automatic label and the number -1 like the remaining connectors, so
            // being grouped does not by itself bring a label.
            if (bluRay && i < 3) {
                EXPECT_EQ(type.GetLabel(), std::to_string(i + 1));
                EXPECT_EQ(type.GetConnectorNumber(), 0);
                EXPECT_EQ(type.GetGroupNumber(), 0);
                EXPECT_EQ(type.GetGroupLabel(), "A1");
            } else {
                EXPECT_EQ(type.GetLabel(), "<AUTO>") << row->GetCode() << ' ' << i;
                EXPECT_EQ(type.GetConnectorNumber(), -1);
                EXPECT_EQ(type.GetGroupNumber(), -1);
                EXPECT_EQ(type.GetGroupLabel(), "");
            }
        }
    }
}

TEST_F(SourceTypesTest, LookupsReachSourceTypesAfterProductsAndAmplifiers)
{
    const CProductType* dvd = CProductType::Find("DVD");
    ASSERT_NE(dvd, nullptr);
    // Comparing addresses shows that the lookup returns the catalogue's own row. Index 10 is the
    // position of "DVD" in kSources, so a row inserted before it means changing the indexes in
    // this test as well.
    EXPECT_EQ(dvd, SourceTypes()[10]);
    EXPECT_EQ(dvd->GetConnections().GetCount(), 9);
    EXPECT_EQ(dvd->GetSourceSlot(), 8);
    // The searched text differs from the row's code in letter case here and by an added blank in
    // the next line, so both lookups depend on the loose comparison.
    EXPECT_EQ(CProductType::Find("headphone amp."), SourceTypes()[14]);
    EXPECT_EQ(CProductType::Find("dvi 4x1"), SourceTypes()[31]);
}

}  // namespace
