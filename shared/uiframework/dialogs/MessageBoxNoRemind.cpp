/*
 * Adds a check box and a stored answer to the message box. An answer stored for the caption is
 * returned without running the box; otherwise the box runs, and a button other than Cancel saves
 * the tick through DoDataExchange just before the box closes. DoModal then stores the answer if
 * the tick, the answer's number and the mask allow it. Answers are kept by program and caption
 * alone, so boxes of a program with the same caption share one.
 */
#include "uiframework/dialogs/MessageBox.h"

#include "foundation/RegistryKey.h"
#include "foundation/Settings.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/ModalOwner.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace MFCUtil {

namespace {

const char* const REMINDER_SECTION = "Reminder";

WinUtil::CRegistryKey ReminderKey()
{
    const Util::String path = Util::String::Format("Software\\Orvane\\%s\\%s",
                                                   WinUtil::CStaticObject::GetProgramName().c_str(), REMINDER_SECTION);
    return WinUtil::CRegistryKey(HKEY_CURRENT_USER, path);
}

bool IsAnswerBit(int answer)
{
    // Shifting a 32-bit value by 32 or more is undefined, so an answer has to pass this test
    // before it is used as a bit number.
    return answer >= 0 && answer < 32;
}

// Like every setting, remembered answers need the program's name for their key.
bool CanRemember()
{
    return !WinUtil::CStaticObject::GetProgramName().empty();
}

}  // namespace

// Cancel's bit, 1 << 2, is always in the mask: flags of 0x80, the bit of IDNO, give 0x84.
CMessageBoxNoRemind::CMessageBoxNoRemind(const char* text, const char* caption, unsigned type, unsigned flags,
                                         QWidget* parent)
    : CMessageBox(text, caption, type, parent), neverRemembered(flags | (1u << IDCANCEL))
{
}

CMessageBoxNoRemind::~CMessageBoxNoRemind() = default;

int CMessageBoxNoRemind::GetRememberedAnswer(const Util::String& caption)
{
    if (!CanRemember())
        return -1;
    const WinUtil::CRegistryKey key = ReminderKey();
    if (key.GetValueType(caption.c_str()) == REG_NONE)
        return -1;
    return static_cast<int>(key.ReadInt(caption.c_str()));
}

void CMessageBoxNoRemind::RememberAnswer(const Util::String& caption, int answer)
{
    if (!CanRemember())
        return;
    WinUtil::CRegistryKey key = ReminderKey();
    key.WriteInt(caption.c_str(), static_cast<std::uint32_t>(answer));
}

int CMessageBoxNoRemind::DoModal()
{
    const int stored = GetRememberedAnswer(GetCaption());
    if (stored != -1)
        return stored;
    ticked = false;
    const int answer = CMessageBox::DoModal();
    if (ticked && IsAnswerBit(answer) && !(neverRemembered & (1u << answer)))
        RememberAnswer(GetCaption(), answer);
    return answer;
}

bool CMessageBoxNoRemind::OnInitDialog()
{
    // The base has to lay out its part first, since the check box is placed by the size it fixed:
    // a box 108 high becomes 128, and the check box takes the strip from 102 to 128.
    CMessageBox::OnInitDialog();
    const Util::String label =
        IsChoice() ? "&Remember my decision (don't ask me again)" : "&Don't tell me this again";
    const QFont guiFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const int labelWidth = QFontMetrics(guiFont).horizontalAdvance(ToQString(label));
    const int width = std::max(this->width(), labelWidth + 24);
    const int height = this->height() + 20;
    setFixedSize(width, height);

    checkBox = new QCheckBox(ToQString(label), this);
    SetControlId(checkBox, IDC_REMIND);
    checkBox->setFont(font());
    checkBox->setGeometry(7, height - 26, width - 7, 26);
    checkBox->setChecked(false);
    connect(checkBox, &QCheckBox::toggled, this, [this] { OnUpdateButtons(); });
    return false;
}

void CMessageBoxNoRemind::OnUpdateButtons()
{
    const bool checked = checkBox && checkBox->isChecked();
    // While the box is ticked, answers that may not be remembered are greyed out: with No in the
    // mask, No and Cancel go grey, and clearing the tick gives each back its own enabled state.
    // Ids above 10, such as Yes to All, are left alone.
    for (const CButtonInfo& info : GetButtons())
        if (info.button && IsAnswerBit(info.id) && info.id <= 10 && (neverRemembered & (1u << info.id)))
            info.button->setEnabled(!checked && info.enabled);
}

void CMessageBoxNoRemind::DoDataExchange(CDataExchange* exchange)
{
    CMessageBox::DoDataExchange(exchange);
    if (checkBox && exchange->saveAndValidate)
        ticked = checkBox->isChecked();
}

void CMessageBoxNoRemind::paintEvent(QPaintEvent* event)
{
    CMessageBox::paintEvent(event);
    if (!checkBox)
        return;
    // An etched line across the box above the check box.
    QPainter painter(this);
    const int y = checkBox->geometry().top() - 5;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, y, width(), y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, y + 1, width(), y + 1);
}

int MessageBoxNoRemind(const char* text, const char* caption, unsigned type, unsigned flags)
{
    QWidget* owner = QApplication::focusWidget();
    // hold is declared before box and so outlives it: the deletes it put off are asked for again
    // only after the box is gone. With no focus widget it holds nothing.
    const CModalHold hold(owner);
    CMessageBoxNoRemind box(text, caption, type, flags, ModalParentFor(owner));
    return box.DoModal();
}

}  // namespace MFCUtil
