/*
 * Stands in for the user: message-box questions and dialogs are answered from values the test sets
 * beforehand, and most calls are recorded for the test to check afterwards. The two kinds of
 * message-box question share one queue, so their order matters, while the other dialogs read their
 * own preset fields and can come at any point between them. An unexpected call adds a non-fatal
 * failure and still returns, so the code under test runs on and the test can report more than one
 * problem.
 */
#include "model/ScriptedPrompt.h"

#include <tuple>

#include <gtest/gtest.h>

int ScriptedPrompt::Answer(const Question& question)
{
    // Recorded before the script is consulted, so a question without an entry still shows up in
    // the list.
    asked.push_back(question);
    if (script.empty()) {
        ADD_FAILURE() << "Unexpected question \"" << question.caption << "\": " << question.text;
        return WinUtil::MessageBoxDefaultAnswer(question.style);
    }
    // Copied, because pop_front destroys the entry that front() refers to.
    const Scripted next = script.front();
    script.pop_front();
    // A wrong caption fails the test but still uses up the entry and returns its answer, so later
    // entries keep their places.
    EXPECT_EQ(next.caption, question.caption) << question.text;
    return next.answer;
}

void ScriptedPrompt::ExpectScriptDone() const
{
    for (const Scripted& left : script)
        ADD_FAILURE() << "The question \"" << left.caption << "\" was never asked";
}

int ScriptedPrompt::AskRemembered(const Util::String& text, const Util::String& caption, unsigned style,
                                  unsigned neverRemember)
{
    return Answer(Question{text, caption, style, neverRemember, true});
}

int ScriptedPrompt::Ask(const Util::String& text, const Util::String& caption, unsigned style)
{
    return Answer(Question{text, caption, style, 0, false});
}

const CProductType* ScriptedPrompt::ChooseHovanType(const CProductType* /*requested*/)
{
    // Tests the optional and not the pointer inside it: a held null gets past here and is returned
    // as Cancel.
    if (!hovanChoice) {
        ADD_FAILURE() << "Unexpected Hovan insert dialog";
        return nullptr;
    }
    return *hovanChoice;
}

void ScriptedPrompt::RunInsertDialog(InsertDialog dialog, CProduct&)
{
    insertDialogs.push_back(dialog);
    // Counted after the push: with one dialog allowed, the first gives 1 > 1 and passes, the
    // second 2 > 1 and fails.
    if (insertDialogs.size() > allowedInsertDialogs)
        ADD_FAILURE() << "Unexpected insert dialog";
}

bool ScriptedPrompt::RunConnectionWizard(CProduct& product, int)
{
    wizardRuns.push_back(&product);
    return true;
}

FetchOutcome ScriptedPrompt::RunFetchDialog(CProduct& product, const Util::String&)
{
    ++fetchDialogs;
    // Calling an empty std::function throws, hence the test. The callback runs before the outcome
    // is read, so it may still change it.
    if (duringFetch)
        duringFetch(product);
    return fetchOutcome;
}

bool ScriptedPrompt::ChooseTessaroVariant(const Util::String& typeName)
{
    if (tessaroVariant)
        return *tessaroVariant;
    ADD_FAILURE() << "Unexpected loudspeaker variant question for " << typeName;
    return false;
}

int ScriptedPrompt::ChooseCardInstance(CProduct&, const CCardType&)
{
    ++cardInstanceDialogs;
    if (!cardInstanceChoice) {
        ADD_FAILURE() << "Unexpected card instance dialog";
        return -1;
    }
    return *cardInstanceChoice;
}

bool ScriptedPrompt::ChooseAmplifier(const CSpeaker&, const CProductType*& type, bool& autoConnect)
{
    if (amplifierChoice) {
        // Assigns both reference parameters from the pair. When no choice is set they keep the
        // caller's values.
        std::tie(type, autoConnect) = *amplifierChoice;
        return true;
    }
    ADD_FAILURE() << "Unexpected amplifier dialog";
    return false;
}

void ScriptedPrompt::RunAddCardDialog(CProduct&, const CSpeaker&, const Util::String& text)
{
    addCardTexts.push_back(text);
}

void ScriptedPrompt::RunAddPatchDialog()
{
    ADD_FAILURE() << "Unexpected add-patch dialog";
}

bool ScriptedPrompt::ShowProductProperties(CProduct& product, const Util::String& pageTitle)
{
    if (acceptPropertySheets) {
        propertySheets.emplace_back(&product, pageTitle);
        return propertySheetAnswer;
    }
    ADD_FAILURE() << "Unexpected properties sheet at " << pageTitle;
    return false;
}

Util::String ScriptedPrompt::ChooseMeasurementFile(const Util::String& path)
{
    measurementFileChoices.push_back(path);
    if (!measurementFile) {
        ADD_FAILURE() << "Unexpected choice of a measurement file for " << path;
        // The same value as a scripted Cancel, so only the added failure tells the two apart.
        return {};
    }
    return *measurementFile;
}
