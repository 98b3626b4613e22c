/*
 * Lays out and runs a message box whose standard buttons, icon and default button are read from
 * the bits of one type value. The constructor fills the button list and sets the icon and the
 * window flags; OnInitDialog then measures the text and makes the widgets, so buttons have to be
 * added before that. Clicks, Enter, Escape, a button's letter and the close request all end in
 * OnButton. escapeButton and defaultButton are indexes into the button list and hold only as long
 * as its order does.
 */
#include "uiframework/dialogs/MessageBox.h"

#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace MFCUtil {

namespace {

struct ButtonRow {
    const char* text;
    int id;
};

// The buttons of each button set, by the type's low four bits.
Util::Vector<ButtonRow> ButtonSet(unsigned type)
{
    // The rows stand in their order from left to right, and the default-button bits count along
    // them from 0. A set not listed here gives no rows at all.
    switch (type & MB_TYPEMASK) {
    case MB_OK: return {{"OK", IDOK}};
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"&Yes", IDYES}, {"&No", IDNO}};
    case MB_RETRYCANCEL: return {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    case MB_YESNOTOALL: return {{"&Yes", IDYES}, {"Yes to &All", IDYESTOALL}, {"&No", IDNO}, {"No to A&ll", IDNOTOALL}};
    case MB_YESNOTOALLCANCEL:
        return {{"&Yes", IDYES}, {"Yes to &All", IDYESTOALL}, {"&No", IDNO}, {"No to A&ll", IDNOTOALL}, {"Cancel", IDCANCEL}};
    case MB_YESNONOTOALL: return {{"&Yes", IDYES}, {"&No", IDNO}, {"No to &All", IDNOTOALL}};
    default: return {};
    }
}

constexpr int MESSAGE_ICON_SIZE = 32;
// A line longer than the box can show whole wraps at about this many average characters.
constexpr int MAX_LINE_CHARACTERS = 70;
// The lines a text breaks itself stay whole up to this many average characters.
constexpr int MAX_WHOLE_LINE_CHARACTERS = 100;

}  // namespace

// The default button's number sits in the type's third hex digit: MB_DEFBUTTON2 is 0x100, which
// shifted right by 8 gives index 1. It may lie past the last button.
CMessageBox::CMessageBox(const char* text, const char* caption, unsigned type, QWidget* parent)
    : CDialogBase(0, parent),
      text(text),
      type(type),
      systemModal(type & MB_SYSTEMMODAL),
      caption(caption),
      defaultButton(static_cast<int>((type & MB_DEFMASK) >> 8))
{
    this->text.ReplaceAll("\r\n", "\n");
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    for (const ButtonRow& row : ButtonSet(type))
        AddButton(row.text, row.id);
    if (type & MB_HELP)
        AddButton("&Help", IDHELP);
    ChooseIcon();

    // Window flags cannot change while the box shows (that hides it).
    const bool closable = escapeButton >= 0 && buttons[static_cast<size_t>(escapeButton)].id == IDCANCEL;
    // An enabled Cancel button has claimed escapeButton in AddButton, so the test finds it
    // wherever it stands. With MB_OKCANCEL the index is 1 and closing is offered; with MB_OK it
    // points to OK, with MB_YESNO to No, and the close button goes.
    setWindowFlag(Qt::WindowCloseButtonHint, closable);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (systemModal)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

CMessageBox::CMessageBox(QWidget* parent) : CMessageBox("", "Error", MB_OK, parent)
{
    // The index has to go with the list it points into: left at 0, it would keep a later OK or No
    // from becoming the Escape button in AddButton.
    buttons.clear();
    escapeButton = -1;
}

CMessageBox::~CMessageBox() = default;

// Without icon bits the button set decides: Yes/No and Yes/No/Cancel get the question mark, the
// others the exclamation mark. Icon bits that match no case clear hasIcon, and OnInitDialog then
// leaves no room for an icon.
void CMessageBox::ChooseIcon()
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: icon = GetSystemIcon(SystemIcon::Hand); break;
    case MB_ICONQUESTION: icon = GetSystemIcon(SystemIcon::Question); break;
    case MB_ICONEXCLAMATION: icon = GetSystemIcon(SystemIcon::Exclamation); break;
    case MB_ICONASTERISK: icon = GetSystemIcon(SystemIcon::Asterisk); break;
    case 0: icon = GetSystemIcon(IsChoice() ? SystemIcon::Question : SystemIcon::Exclamation); break;
    default: hasIcon = false; break;
    }
}

// escapeButton is set before the push, while the list's size is still the new button's index. For
// MB_YESNOCANCEL, No takes index 1 first and Cancel then replaces it with 2; Abort, Retry and
// Ignore leave it at -1.
void CMessageBox::AddButton(const char* buttonText, int id, bool enabled)
{
    // Escape answers Cancel, else the box's one refusal: OK alone, or No.
    if ((enabled && id == IDCANCEL) || ((id == IDOK || id == IDNO) && escapeButton < 0))
        escapeButton = static_cast<int>(buttons.size());
    buttons.push_back({id, enabled, buttonText, nullptr});
}

bool CMessageBox::IsChoice() const
{
    const unsigned set = type & MB_TYPEMASK;
    return set == MB_YESNOCANCEL || set == MB_YESNO;
}

int CMessageBox::GetDefaultAnswer() const
{
    if (buttons.empty())
        return IDCANCEL;
    const size_t index = static_cast<size_t>(defaultButton) < buttons.size() ? static_cast<size_t>(defaultButton) : 0;
    return buttons[index].id;
}

int CMessageBox::DoModal()
{
    mode = MODAL;
    Question question;
    question.kind = Question::Kind::MessageBox;
    question.caption = ToQString(caption);
    question.text = ShownText(text);
    question.type = type;
    question.defaultAnswer = GetDefaultAnswer();
    // The timer fires from the event loop that exec starts below, so it has to be set before exec.
    // Its lambda keeps copies of the result and the fill, since answer ends with this block.
    if (std::optional<Answer> answer = CResponder::Instance().Take(question)) {
        // Answered the way a user would: the box is up, the fill acts on its
        // controls, then the answer's button is pressed.
        QTimer::singleShot(0, this, [this, result = answer->result, fill = answer->fill] {
            if (fill)
                fill(this);
            if (QPushButton* button = GetButtonWidget(result); button && button->isEnabled())
                OnButton(result);
            if (isVisible())
                done(result);
        });
    }
    return exec();
}

QPushButton* CMessageBox::GetButtonWidget(int id) const
{
    for (const CButtonInfo& info : buttons)
        if (info.id == id)
            return info.button;
    return nullptr;
}

bool CMessageBox::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    setWindowTitle(ToQString(caption));

    const QFontMetrics metrics(font());
    const int average = metrics.averageCharWidth();
    const int height = metrics.height();
    // Sizes follow dialog units, a quarter of the average character's width and an eighth of the
    // font's height. With 7 by 16 pixels a button is 7 * 60 / 4 = 105 wide and 16 * 14 / 8 = 28
    // high, and the icon with its gap takes 32 + 17 = 49.
    const int buttonWidth = average * 60 / 4;
    const int buttonHeight = height * 14 / 8;
    const int buttonGap = average;
    const int marginX = average * 7 / 4;
    const int marginY = height * 7 / 8;
    const int iconGap = average * 10 / 4;
    const int textGap = height * 10 / 8;
    const int iconSpace = hasIcon ? MESSAGE_ICON_SIZE + iconGap : 0;

    const int count = static_cast<int>(buttons.size());
    const int buttonsWidth = count > 0 ? count * buttonWidth + (count - 1) * buttonGap : 0;

    textWidth = std::max(buttonsWidth - iconSpace, 50);
    const Util::Vector<Util::String> lines = text.Split('\n');
    // A label measures its text by the glyphs' ink, which can stand a pixel
    // past the advance: the wider of the two.
    for (const Util::String& line : lines) {
        const QString shown = ShownText(line);
        textWidth = std::max({textWidth, metrics.horizontalAdvance(shown),
                              metrics.boundingRect(QRect(0, 0, 1 << 20, height), Qt::TextSingleLine, shown).width()});
    }
    // A long line wraps rather than stretching the box across the screen.
    const int wrapWidth = std::max(buttonsWidth - iconSpace, average * MAX_LINE_CHARACTERS);
    // Wrapping starts later than the width it wraps to. At 7 pixels a character, with a short
    // button row, a 600-pixel line stays whole, being under 700, while an 800-pixel line makes the
    // text wrap at 490.
    const bool wraps = textWidth > std::max(wrapWidth, average * MAX_WHOLE_LINE_CHARACTERS);
    int textHeight = std::max<int>(static_cast<int>(lines.size()), 1) * height;
    if (wraps) {
        // A word longer than the wrap width widens the text to fit it.
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, ShownText(text));
        textWidth = std::max(wrapWidth, wrapped.width());
        textHeight = wrapped.height();
    }
    // One 16-pixel line beside the 32-pixel icon gives 16 extra; half of it goes above the label,
    // which centres the text on the icon.
    const int extra = hasIcon && MESSAGE_ICON_SIZE > textHeight ? MESSAGE_ICON_SIZE - textHeight : 0;

    const int clientWidth = textWidth + 2 * marginX + buttonGap + iconSpace;
    const int clientHeight = 2 * marginY + extra + textHeight + textGap + buttonHeight;
    setFixedSize(clientWidth, clientHeight);

    if (hasIcon) {
        iconControl = new QLabel(this);
        iconControl->setGeometry(marginX, marginY, MESSAGE_ICON_SIZE, MESSAGE_ICON_SIZE);
        iconControl->setPixmap(icon.Pixmap(MESSAGE_ICON_SIZE));
    }
    textControl = new QLabel(ShownText(text), this);
    textControl->setTextFormat(Qt::PlainText);
    textControl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textControl->setWordWrap(wraps);
    textControl->setGeometry(marginX + iconSpace, marginY + extra / 2, textWidth, textHeight);

    int left = (clientWidth - buttonsWidth) / 2;
    const int top = clientHeight - marginY - buttonHeight;
    for (int index = 0; index < count; ++index) {
        CButtonInfo& info = buttons[static_cast<size_t>(index)];
        info.button = new QPushButton(ToQString(info.text), this);
        SetControlId(info.button, info.id);
        info.button->setGeometry(left, top, buttonWidth, buttonHeight);
        info.button->setEnabled(info.enabled);
        // A push button in a dialog is auto-default from the start and would take over the default
        // mark when focused; here the mark stays with the button the type names.
        info.button->setAutoDefault(false);
        const int id = info.id;
        connect(info.button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
        // A defaultButton past the last button marks none, yet Enter can still find the first one
        // through GetDefaultAnswer.
        if (index == defaultButton) {
            info.button->setDefault(true);
            info.button->setFocus();
        }
        left += buttonWidth + buttonGap;
    }
    return false;
}

void CMessageBox::OnButton(int id)
{
    const bool known = std::any_of(buttons.begin(), buttons.end(), [id](const CButtonInfo& info) { return info.id == id; });
    if (!known)
        return;
    // UpdateData runs before done so that a derived box can read its controls while the box is
    // still open. Its result is not looked at, so the box closes either way; Cancel skips it, and
    // what the user set is dropped.
    if (GetMode() != MODELESS) {
        if (id != IDCANCEL)
            UpdateData(true);
        done(id);
        return;
    }
    DestroyWindow();
}

Util::String CMessageBox::GetCopyText() const
{
    static const char* const line = "---------------------------\n";
    Util::String copy = Util::String::Format("%s%s\n%s%s\n%s", line, caption.c_str(), line, text.c_str(), line);
    for (const CButtonInfo& info : buttons)
        copy += WithoutAmpersands(info.text) + "   ";
    copy += "\n";
    copy += line;
    return copy;
}

void CMessageBox::OnCopy()
{
    CopyToClipboard(GetCopyText());
}

void CMessageBox::keyPressEvent(QKeyEvent* event)
{
    // Escape is accepted even when no button takes it, as with Abort, Retry and Ignore: passed on,
    // it could reach QDialog's own handling, which closes the dialog without one of the box's
    // answers.
    if (event->key() == Qt::Key_Escape) {
        if (escapeButton >= 0)
            OnButton(buttons[static_cast<size_t>(escapeButton)].id);
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Enter answers with the focused button, else the default one; a box
        // without buttons cannot be answered this way.
        const CButtonInfo* pressed = nullptr;
        for (const CButtonInfo& info : buttons)
            if (info.button && info.button == focusWidget())
                pressed = &info;
        const int defaultAnswer = GetDefaultAnswer();
        if (!pressed)
            for (const CButtonInfo& info : buttons)
                if (info.id == defaultAnswer)
                    pressed = &info;
        if (pressed && pressed->button->isEnabled())
            OnButton(pressed->id);
        event->accept();
        return;
    }
    // A button's letter answers without Alt too, as the box's letters do on
    // every desktop: Y for "&Yes", N for "&No".
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) &&
        !event->text().isEmpty() && event->text().at(0).isLetterOrNumber()) {
        const QChar typed = event->text().at(0).toUpper();
        // The letter is the one after the first ampersand: in "No to A&ll" that is index 8, so L
        // answers it. "Cancel" has none and is passed over, as are disabled buttons.
        for (const CButtonInfo& info : buttons) {
            const QString text = QString::fromLatin1(info.text.c_str());
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (info.button && info.button->isEnabled() && at >= 0 && at + 1 < text.size() &&
                text.at(at + 1).toUpper() == typed) {
                OnButton(info.id);
                event->accept();
                return;
            }
        }
    }
    if (event->matches(QKeySequence::Copy))
        OnCopy();
    CDialogBase::keyPressEvent(event);
}

void CMessageBox::closeEvent(QCloseEvent* event)
{
    // The event is ignored in every case, and only a Cancel button, through OnButton, ends the box
    // here. A Yes/No box stays open on a close request although Escape answers No.
    event->ignore();
    if (GetButtonWidget(IDCANCEL))
        OnButton(IDCANCEL);
}

void CMessageBox::changeEvent(QEvent* event)
{
    // The constructor's setFont can bring this event before anything is laid out, hence the null
    // checks. Only the fonts are passed on; the sizes OnInitDialog worked out stay.
    if (event->type() == QEvent::FontChange) {
        for (const CButtonInfo& info : buttons)
            if (info.button)
                info.button->setFont(font());
        if (textControl)
            textControl->setFont(font());
    }
    CDialogBase::changeEvent(event);
}

}  // namespace MFCUtil

#include "moc_MessageBox.cpp"
