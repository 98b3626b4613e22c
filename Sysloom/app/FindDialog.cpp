/*
 * Builds the search dialog in code and turns its controls into a text and a set of flags for the
 * callback. Find Next carries the IDOK id, and OnOK answers it by reading the controls afresh and
 * calling findNext. No search position is kept here, so whoever supplies the callback has to
 * remember where the last search stopped.
 */
#include "app/FindDialog.h"

#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace MFCUtil;

CFindDialog::CFindDialog(QWidget* owner, std::function<void(const Util::String&, unsigned)> findNext)
    : CDialogBase(IDD, owner),
      findNext(std::move(findNext)),
      text(new QLineEdit(this)),
      wholeWord(new QCheckBox(QStringLiteral("Match &whole word only"), this)),
      matchCase(new QCheckBox(QStringLiteral("Match &case"), this)),
      up(new QRadioButton(QStringLiteral("&Up"))),
      down(new QRadioButton(QStringLiteral("&Down")))
{
    setWindowTitle(QStringLiteral("Find"));
    SetControlId(text, IDC_TEXT);
    SetControlId(wholeWord, IDC_WHOLE_WORD);
    SetControlId(matchCase, IDC_MATCH_CASE);
    SetControlId(up, IDC_UP);
    SetControlId(down, IDC_DOWN);
    // One of the pair must start checked: with neither on, GetFlags would report an upward search.
    down->setChecked(true);
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    // The buddy lets the label's mnemonic, Alt+N, move the focus to the text field.
    label->setBuddy(text);
    auto* findButton = new QPushButton(QStringLiteral("&Find Next"), this);
    SetControlId(findButton, IDOK);
    findButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel, IDCANCEL);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    auto* directionRow = new QHBoxLayout(direction);
    // The radio buttons need a common parent, since Qt makes them exclusive only among siblings.
    directionRow->addWidget(up);
    directionRow->addWidget(down);
    up->setParent(direction);
    down->setParent(direction);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(text, 0, 1, 1, 2);
    auto* checks = new QVBoxLayout;
    checks->addWidget(wholeWord);
    checks->addWidget(matchCase);
    grid->addLayout(checks, 1, 0, 1, 2);
    grid->addWidget(direction, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findButton);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 2, 1);
    // Column 1 takes the extra width, so a wider dialog lengthens the text field and not the
    // buttons.
    grid->setColumnStretch(1, 1);
    text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 24);
}

Util::String CFindDialog::GetFindString() const
{
    return ToLatin1(text->text());
}

unsigned CFindDialog::GetFlags() const
{
    // Up has no flag of its own; it is the absence of FR_DOWN. Down with Match case gives 1 | 0 |
    // 4 = 5, Up with whole word gives 2.
    return (down->isChecked() ? FR_DOWN : 0u) | (wholeWord->isChecked() ? FR_WHOLEWORD : 0u) |
           (matchCase->isChecked() ? FR_MATCHCASE : 0u);
}

void CFindDialog::SetFindString(const QString& newText)
{
    text->setText(newText);
}

void CFindDialog::OnOK()
{
    // Find Next searches; the dialog stays open.
    if (!text->text().isEmpty() && findNext)
        findNext(GetFindString(), GetFlags());
}

#include "moc_FindDialog.cpp"
