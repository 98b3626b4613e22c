#pragma once

// The system-layout document: the installation the user builds, opens from and
// saves to an ".ovl" file. The system itself lives in the model's process-wide
// lists; the document builds and deletes them as documents are made, opened
// and closed, and answers the model's questions through the document seam.
// Exactly one exists at a time; it is the program's current document.

#include "document/MeasurementCards.h"
#include "document/ReportCollector.h"
#include "document/SettingsNotTaken.h"
#include "foundation/String.h"
#include "model/products/DocumentAction.h"
#include "model/products/ModelDocument.h"
#include "model/system/Connections.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <optional>
#include <vector>

class CCardType;
class CConnection;
class CItem;
class CProduct;
class CProductType;
class CStringItemType;
class DocumentIds;
namespace Util {
class ProgressReporter;
class XMLDoc;
class XMLElement;
namespace XHTML {
class Writer;
}
}  // namespace Util

class CConfigDoc : public IModelDocument {
public:
    using ProductIdMap = std::map<int, CProduct*>;
    using ConnectorIdMap = std::unordered_map<int, CConnection*>;

    // Becomes the current document and the model's document.
    CConfigDoc();
    ~CConfigDoc() override;
    CConfigDoc(const CConfigDoc&) = delete;
    CConfigDoc& operator=(const CConfigDoc&) = delete;

    // The program's current document; null when none exists.
    static CConfigDoc* GetCurrent();

    // --- lifecycle ---
    // Whether a save would write other bytes than the last open or save
    // left the document with: the text MakeSaveText makes now, the last page
    // reached left out, compared with the one it made then. Whatever changed
    // it, and whatever put it back, the text alone answers. The comparison
    // changes nothing: what a save brings up to date first was brought up to
    // date when the user changed something (SettleProductValues).
    bool IsModified() const;
    // The title's mark: the answer of the last comparison, compared again
    // only once something changed since (a change noted, an item's value
    // written, a window's place); a large document at most once in a while
    // (its writing takes a moment), so the mark may follow a change a little
    // later.
    bool ShowsModified() const;
    // What changed since: the changes noted (SetModifiedFlag, a change of the
    // system), and the items' values written. A window that shows what it
    // works out from the system keeps the stamp it worked it out at: the same
    // stamp, nothing changed.
    struct ChangeStamp {
        std::uint64_t noted = 0;
        std::uint64_t valueWrites = 0;
        bool operator==(const ChangeStamp&) const = default;
    };
    ChangeStamp CurrentChanges() const;
    // When ShowsModified compares a change it has not compared yet; none when
    // nothing changed since its last comparison.
    std::optional<std::chrono::steady_clock::time_point> PendingMarkComparison() const;
    // Off: the document as it stands counts as the one last opened or saved.
    // On: something changed that a save may write: the next settling brings
    // the document up to date and the title compares it again.
    void SetModifiedFlag(bool modified = true) override;
    void NotePlacesChanged() override { ++placesChanged; }
    Util::String GetPathName() const override { return pathName; }
    const Util::String& GetTitle() const { return title; }
    void SetTitle(const Util::String& text) { title = text; }
    // An empty path empties the document's path.
    void SetPathName(const Util::String& path, bool addToRecent);
    // File > Save and Save As are offered only with a controller.
    bool OnUpdateFileSave() const;
    void DeleteContents();
    bool OnNewDocument();
    bool OnOpenDocument(const Util::String& path);
    // Made current for the calling thread while the document at path opens,
    // to show a long open's progress; none leaves the thread's own.
    virtual std::unique_ptr<Util::ProgressReporter> MakeOpenProgress(const Util::String& path);
    // A line the message of a refused open ends with, such as that the program
    // closes after it; empty for none.
    void SetOpenRefusalNote(const Util::String& note) { openRefusalNote = note; }
    bool OnSaveDocument(const Util::String& path);
    // An empty path asks for a name (Save As).
    bool DoSave(const Util::String& path, bool replace);
    void OnCloseDocument();
    // Before a store: saves what must be saved; false when the user cancelled
    // or the save failed.
    bool AskSaveDocument(bool forceChoose);
    // The name Save As proposes for a title.
    static Util::String MakeSaveAsName(const Util::String& title);
    // A copy of the system, its settings and state, written by the document's
    // writer into a private temporary folder, before an operation changes the
    // system; answers the file.
    Util::String SaveSnapshot();
    // Puts the system of a snapshot back; the document keeps its path and
    // title, and is modified as it was when the snapshot was taken.
    void RestoreSnapshot(const Util::String& file);
    // Deletes a snapshot's folder.
    static void DeleteSnapshot(const Util::String& file);

    // --- services ---
    void UpdateProducts(bool fromLoudspeakers, bool flag);
    void OnSystemChanged() override;
    bool AutoWire();
    // Once something changed (the system, a value, a change noted) and has
    // stopped changing, brings the document to what a save writes: every
    // shown page's data taken, the products' derived settings and every
    // value's choices brought up to date as a save brings them, so that the
    // pages, a store, a save and the modified mark hold one set of values.
    // Nothing else changed since the last settling: nothing is done. The
    // modified state stays as it was: nothing the user set is changed here
    // that a save would not change. A failure passes on to the caller; the
    // values count as settled all the same, until something changes again.
    void SettleProductValues();
    void ConnectCommsBus();
    void ApplyPexilKey(int key) override;
    const CProductType* IdentifyPort(const Util::String& port) override;
    Util::String GetControllerTypeName() const override;
    void WarnMissingRoomCorrectionData() override;
    // The product link is the application's: a document without one has no
    // port, and no product answers it.
    Util::String GetCommPort() const override { return {}; }
    void SetCommPort(const Util::String& /*port*/) override {}
    // Keeps the part (once) among the parts the last file read lost.
    void NoteLeftOut(const Util::String& text) override;
    void KeepUnchanged(const std::function<void()>& change) override;
    void ConnectToProduct(CProduct* product, const Util::String& port, bool identify) override;
    bool IsUpdateInProgress() const override { return autoWiringRunning; }
    bool IsAutoWiringDone() const { return autoWiringDone; }
    int CountProducts() const;
    // The item type of source legends; the built-in types hold it.
    CStringItemType* GetSourceLegendType() const;
    int CountSourceProducts() const;

    // --- room correction ---
    // The card's row of the table of cards that can take the measurement
    // microphone; none when the card is not in it.
    static std::optional<MeasurementCardRow> FindRoomCorrectionCard(const CCardType* cardType);
    void ResetRoomCorrection() override;
    bool CheckRoomCorrectionCards(bool ask) override;
    bool CanUseRoomCorrection() const;
    int GetMeasurementInputNumber() const;
    int GetMicrophoneSensitivity() const;
    void SetMicrophoneSensitivity(int value);
    void SetRoomCorrectionReset(bool on) { roomCorrectionReset = on; }
    bool IsRoomCorrectionReset() const { return roomCorrectionReset; }
    const CCardType* GetMeasurementCard() const { return measurementCard; }
    // Asks, then gives every shown preset of the controller the last room
    // profile its "RC profile" item offers.
    void ApplyRoomProfiles();
    // The measurement view's retries (a setting of the user's).
    static int& GetRetries();
    int GetMeasurementCardInstance() const { return measurementCardInstance; }
    // The card and instance that take the microphone, as the preferences chose.
    void SetMeasurementCard(const CCardType* card, int instance)
    {
        measurementCard = card;
        measurementCardInstance = instance;
    }
    // The microphone's connector, by its position among the card's connectors.
    static int& GetMicConnection();

    // --- the file ---
    // What a save writes: the whole document as it stands, the last page
    // reached only when given. File > Save writes this text into the file and
    // the modified mark compares it; it reads the system and changes nothing
    // of it. The writer's reports go to the current stream; room is made for
    // expectedSize bytes.
    Util::Buffer MakeSaveText(std::optional<int> lastPage, std::size_t expectedSize = 0) const;
    void WriteSystem(Util::XHTML::Writer& writer, DocumentIds& ids);
    void WriteSettings(Util::XHTML::Writer& writer, DocumentIds& ids);
    void ReadSystem(ProductIdMap& products, const Util::String& fileName);
    // Loads the file into document and reads its system, so that the caller
    // can read the rest of the file without loading it again.
    void ReadSystem(ProductIdMap& products, Util::XMLDoc& document, const Util::String& fileName);
    // The seam's form: a stored copy read into the system.
    void ReadSystem(const std::map<Util::String, Util::String>& attributes, const Util::String& fileName) override;
    // Loads a document file, mending what older writers got wrong.
    void LoadXMLFile(Util::XMLDoc& document, const Util::String& fileName);
    // The last page reached that a document names, when it names one.
    static std::optional<int> ReadLastPage(const Util::XMLElement& root);
    void MatchSettings(CProduct& product, const Util::XMLElement& element, CItem* folder) override;
    // A source key from an attribute: a number or a key legend; 12 (no key)
    // when empty or absent, and when out of range (a part left out).
    int ReadPexilKey(const Util::XMLElement& element, const char* attribute);
    // Applies the root's "Settings" element: user presets, then the matching.
    // With only, the items it takes get their stored values again, nothing else.
    void ApplySettings(const Util::XMLElement& root, const ProductIdMap& products,
                       const std::function<bool(const CItem&)>& only = {});

    // The most connectors one product element may add.
    static constexpr int kMaxConnectors = 512;

    // --- the catalogue types the system may take now (new lists, in
    // catalogue order; the first two only while the system is empty, the
    // rest only once it holds a controller) ---
    Util::Vector<const CProductType*> GetControllerTypes() const;
    Util::Vector<const CProductType*> GetHovanControllerTypes() const;
    Util::Vector<const CProductType*> GetAmplifierTypes() const;
    Util::Vector<const CProductType*> GetSourceTypes() const;
    Util::Vector<const CProductType*> GetOtherProductTypes() const;

    // --- the compressed copy kept in controllers ---
    // The copy: the system part and the pages reached, deflated.
    void WriteToBuffer(Util::Buffer& buffer);
    // The copy as WriteToBuffer makes it.
    Util::Buffer GetStoredCopy() override;
    // The copy after its 32-bit little-endian length.
    Util::Buffer GetStoredRecord() override;

    // --- the settings that describe the system ---
    // Writes every product's "Internal" items, its card items and the
    // controller's "Outputs" items from the system.
    void UpdateSystemFlags() override;

    // The loudspeaker layout room-correction data depends on.
    struct SpeakerLayout {
        struct Bass {
            int layout = 0;
            int row = 0;
            bool operator==(const Bass&) const = default;
        };
        int crossoverMusic = 0;
        int crossoverLogic = 0;
        int crossover51 = 0;
        bool sidesExist = false;
        bool sidesLarge = false;
        bool rearsExist = false;
        bool rearsLarge = false;
        Bass bass[3];
        bool operator==(const SpeakerLayout&) const = default;
    };
    // Fills the record from the system; fields the controller does not have
    // keep their values.
    void GetSpeakerLayout(SpeakerLayout& layout) const;
    // The document remembers the current layout.
    void SaveSpeakerLayout();
    void RefreshSpeakerLayout() override { SaveSpeakerLayout(); }
    const SpeakerLayout& GetSavedSpeakerLayout() const { return speakerLayout; }
    // A changed layout drops the room-correction data, asking first (with ask)
    // when there is some; false when the user declined.
    bool CheckSpeakerLayoutChange(bool ask);

private:
    // While it stands, a document unchanged since it was opened takes what
    // happens to it as part of the opened one (what an open lays and settles
    // once the program is idle); off, or after a change, it does nothing.
    class OpenedKept {
    public:
        OpenedKept(CConfigDoc& document, bool on) : document(document), kept(on && !document.IsModified()) {}
        ~OpenedKept()
        {
            if (kept)
                document.SetModifiedFlag(false);
        }
        OpenedKept(const OpenedKept&) = delete;
        OpenedKept& operator=(const OpenedKept&) = delete;

    private:
        CConfigDoc& document;
        bool kept;
    };
    // A value set on a page changes no product: the user presets set in use
    // are made at the settling that follows, as the open makes them. Whether
    // any was made.
    bool MakeUsedUserPresets();
    // keyHeld: the element's source key is another product's; it is made without one.
    CProduct* ReadProductElement(const Util::XMLElement& element, bool keyHeld = false);
    // The products of unknownTypes, a line each, after a line that says what
    // became of them.
    Util::String UnknownTypesText() const;
    // The elements and attributes this version does not read, told in one report.
    void TellUnknownParts(const Util::XMLElement& root);
    // An error of the reader that left part of the file out, told and noted.
    void ReportUnread(const Util::String& text);
    // The version that wrote the document (the root's "configversion"), when
    // it is later than this program's; empty otherwise. One that is not a
    // version is told as unread.
    Util::String NewerWriterOf(const Util::XMLElement& root);
    // Tells the settings no item took, in one message, and keeps them among
    // the parts the file lost.
    void TellSettingsNotTaken();
    // What the file's reading could not take as written (characters,
    // references, the encoding), in one message, each noted as left out.
    void TellUnreadTexts(const Util::XMLDoc& document);
    // Why a file just read must not be written over: its unknown types and
    // the parts it lost, each on a line; empty when it was read whole.
    Util::String NotReadWholeText() const;
    CProduct* ReadSpeakerElement(const Util::XMLElement& element);
    void ReadCards(const Util::XMLElement& element, CProduct& product, ConnectorIdMap& connectorIds,
                   const Util::String& fileName);
    void ReadConnectors(const Util::XMLElement& element, CProduct* product, CConnections& connectors,
                        ConnectorIdMap& connectorIds, const Util::String& fileName);
    void ReadConnections(const Util::XMLElement& root, const ConnectorIdMap& connectorIds);
    // Gives the connector the id its element names; an id another connector
    // holds already stays that one's, told.
    void TakeConnectorId(ConnectorIdMap& connectorIds, const Util::XMLElement& element, CConnection& connector);
    // Moves the product's window to the element's place; a place outside the
    // diagram is left out.
    void ReadPlace(const Util::XMLElement& element, CProduct& product);
    // The place along the axis ("x" or "y") as a fraction of the area: the
    // finer place when the file holds one within the whole percent.
    double FinePlace(const Util::XMLElement& element, const char* axis, int percent, const CProduct& product);
    void ApplyProductElement(const Util::XMLElement& element, CProduct& product, ConnectorIdMap& connectorIds,
                             const Util::String& fileName, bool keyHeld = false);
    void WriteFile(const Util::String& path);
    // What the title's mark compares: the changes, and the places changed.
    struct MarkStamp {
        ChangeStamp changes;
        std::uint64_t places = 0;
        bool operator==(const MarkStamp&) const = default;
    };
    MarkStamp CurrentMarkChanges() const { return {CurrentChanges(), placesChanged}; }
    // The "tulme" element with the room-correction records, for a controller
    // that has room correction; nothing otherwise.
    void WriteRoomCorrection(Util::XHTML::Writer& writer) const;
    // The whole document as a save writes it; the last page reached only
    // when given.
    void WriteDocument(Util::XHTML::Writer& writer, std::optional<int> lastPage);
    // The text a save would write now, the last page reached left out; none
    // when the writer fails on the document as it stands.
    std::optional<Util::Buffer> ComparedText() const;
    // Compares the text now, noting the answer, what it compared and when a
    // change may next be compared.
    bool CompareText() const;
    // The system, the settings, the pages reached and the bass configurations of a file.
    // The file is loaded once, into document, for the readers that follow.
    void ReadFileContents(const Util::String& path, Util::XMLDoc& document, ProductIdMap& products);
    // Empties the system as a new document and shows why the open failed.
    void RefuseOpen(const Util::String& message);
    // Says that the command line's action on the document at path was not
    // done, and why (the reason, or what the document lacks when there is
    // none), and ends the run with a failing status.
    void FailCommandLineAction(DocumentAction action, const Util::String& path, const Util::String& reason);
    // The file's measurements and profiles, then the settings that name the
    // profiles (the presets' room profiles), which had none to name before.
    void ReadRoomCorrection(const Util::XMLElement& root, const Util::String& path, const ProductIdMap& products);
    // With "Follow Document" on, the simulated product's firmware file goes
    // with the document.
    void FollowDocument(const Util::String& path) const;
    void CheckSchema(const Util::XMLElement& root);
    void ClearAutoWiring();

    Util::String pathName;
    Util::String title;
    // The compared text as last opened or saved (none when it could not be
    // written), the last comparison with it, the changes it saw, and the time
    // until which the title leaves a later change for the next comparison.
    std::optional<Util::Buffer> savedText;
    mutable bool textDiffers = false;
    mutable std::optional<MarkStamp> comparedChanges;
    mutable std::chrono::steady_clock::time_point textRecheck{};
    // The changes noted (SetModifiedFlag, a change of the system), and those
    // the last settling saw (none: the next settling is due).
    std::uint64_t changesNoted = 0;
    std::optional<ChangeStamp> settledChanges;
    // The windows' places changed (NotePlacesChanged): the mark's alone.
    std::uint64_t placesChanged = 0;
    bool autoWiringDone = false;
    bool autoWiringRunning = false;
    bool settlingProducts = false;
    // The next settling is the first after an open: the values the user has
    // not changed take what it settles them to as the document's.
    bool settleOpenedValues = false;
    bool roomCorrectionReset = true;
    const CCardType* measurementCard = nullptr;
    int measurementCardInstance = 0;
    bool earlierVersionWarningShown = false;
    // While a file's products are read, UpdateSystemFlags only notes that it
    // was asked for; the reader works the flags out once, after the last one.
    bool systemFlagsHeld = false;
    bool systemFlagsAsked = false;
    Util::String openRefusalNote;
    // The products the last file read named with a type this program does not
    // know, each "name (type)"; they were read as the default type.
    std::vector<Util::String> unknownTypes;
    // What the reader of the last file left out, as it reported it.
    std::vector<Util::String> unreadParts;
    SeenReports unreadSeen;
    // The stored settings of the file being read that no item took as the
    // file holds them; told once the file's settings have all been applied.
    SettingsNotTaken settingsNotTaken;
    // The links of the last file read that the connection rules refused,
    // each "product connector to product connector"; they were left out.
    std::vector<Util::String> refusedLinks;
    SpeakerLayout speakerLayout;
    // The last page done that the last file read named, and the one a save
    // writes in place of the pages' own while it is set.
    std::optional<int> lastPageRead;
    std::optional<int> lastPageToWrite;
    // Whether the document was modified when each snapshot was taken.
    std::map<Util::String, bool> snapshotsModified;

    friend class DocumentReaderAccess;
};


// The longest run of characters that occurs in both texts; the first one found
// of that length, empty when nothing is common.
Util::String LongestCommonSubstring(const Util::String& a, const Util::String& b);
