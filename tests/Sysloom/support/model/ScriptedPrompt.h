#pragma once

// A prompt that answers from a script: each question must be the next one the
// test expects (by caption), and every dialog answers what the test set.
// Anything unexpected fails the test.

#include "model/products/ModelPrompt.h"

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

class ScriptedPrompt : public CHeadlessPrompt {
public:
    struct Question {
        std::string text;
        std::string caption;
        unsigned style;
        unsigned neverRemember;  // for remembered questions; 0 otherwise
        bool remembered;
    };

    // Expects a question with that caption next and answers it.
    void Expect(const std::string& caption, int answer) { script.push_back({caption, answer}); }
    // Every question asked, in order.
    std::vector<Question> asked;
    // The Hovan insert dialog's choice: unset fails the test, null is Cancel.
    std::optional<const CProductType*> hovanChoice;
    FetchOutcome fetchOutcome;
    int fetchDialogs = 0;
    // What the fetch dialog's run does to the system (may be empty).
    std::function<void(CProduct& product)> duringFetch;
    std::vector<const CProduct*> wizardRuns;
    // The loudspeaker variant question's answer (true: the Tessaro variant);
    // unset fails the test.
    std::optional<bool> tessaroVariant;
    // The texts the add-card dialog was opened with.
    std::vector<std::string> addCardTexts;
    // The "Insert Amplifier" dialog's answer: the type and automatic
    // connection; unset fails the test.
    std::optional<std::pair<const CProductType*, bool>> amplifierChoice;
    // The card instance dialog's choice: unset fails the test, -1 is Cancel.
    std::optional<int> cardInstanceChoice;
    int cardInstanceDialogs = 0;
    // Property sheets opened (product and page title) while accepted; any
    // other opening fails the test.
    bool acceptPropertySheets = false;
    std::vector<std::pair<const CProduct*, std::string>> propertySheets;
    // What an accepted property sheet answers: true for OK.
    bool propertySheetAnswer = true;
    // Insert dialogs shown; each beyond allowedInsertDialogs fails the test.
    std::vector<InsertDialog> insertDialogs;
    std::size_t allowedInsertDialogs = 0;

    // Fails the test when a scripted question was never asked.
    void ExpectScriptDone() const;

    int AskRemembered(const Util::String& text, const Util::String& caption, unsigned style,
                      unsigned neverRemember) override;
    int Ask(const Util::String& text, const Util::String& caption, unsigned style) override;
    const CProductType* ChooseHovanType(const CProductType* requested) override;
    void RunInsertDialog(InsertDialog dialog, CProduct& product) override;
    bool RunConnectionWizard(CProduct& product, int sourceSlot) override;
    FetchOutcome RunFetchDialog(CProduct& product, const Util::String& port) override;
    bool ChooseTessaroVariant(const Util::String& typeName) override;
    int ChooseCardInstance(CProduct& container, const CCardType& card) override;
    bool ChooseAmplifier(const CSpeaker& speaker, const CProductType*& type, bool& autoConnect) override;
    void RunAddCardDialog(CProduct& container, const CSpeaker& speaker, const Util::String& text) override;
    void RunAddPatchDialog() override;
    bool ShowProductProperties(CProduct& product, const Util::String& pageTitle) override;
    // The sample-file choice answers measurementFile (empty: Cancel); unset
    // fails the test. The paths it was opened at are kept.
    Util::String ChooseMeasurementFile(const Util::String& path) override;
    std::optional<std::string> measurementFile;
    std::vector<std::string> measurementFileChoices;

private:
    struct Scripted {
        std::string caption;
        int answer;
    };
    int Answer(const Question& question);

    std::deque<Scripted> script;
};
