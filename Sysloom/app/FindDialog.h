#pragma once

// "Find": the modeless find-only dialog of the advanced view. It searches the
// settings tree by name, downwards or upwards, for whole names or any part,
// with or without the case as typed; each Find Next hands the search to its
// owner, which shows what it found or says that nothing matched.

#include "foundation/String.h"
#include "uiframework/dialogs/DialogBase.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CFindDialog : public MFCUtil::CDialogBase {
    Q_OBJECT
public:
    enum : int { IDD = 1540, IDC_TEXT = 1152, IDC_WHOLE_WORD = 1040, IDC_MATCH_CASE = 1041, IDC_UP = 1056,
                 IDC_DOWN = 1057 };
    // The search flags.
    enum : unsigned { FR_DOWN = 1, FR_WHOLEWORD = 2, FR_MATCHCASE = 4 };

    // findNext: the text and flags of one Find Next.
    CFindDialog(QWidget* owner, std::function<void(const Util::String& text, unsigned flags)> findNext);

    Util::String GetFindString() const;
    unsigned GetFlags() const;
    void SetFindString(const QString& text);

    void OnOK() override;

private:
    std::function<void(const Util::String&, unsigned)> findNext;
    QLineEdit* text;
    QCheckBox* wholeWord;
    QCheckBox* matchCase;
    QRadioButton* up;
    QRadioButton* down;
};
