#pragma once

// A static text whose window text is a small XML mark-up: word-wrapped runs in
// several fonts and colours, inline icons and bitmaps, command links (a click
// runs the command through the command registry) and help links (a click shows
// the help popup).
//
//     Click the <a cmdid="32771">Next page <img src="20052"/></a> button
//
// Elements: a (cmdid, helpid), strong, em, ul (underline), red, img (src),
// action (the link mark). Text that comes from a document or a product must go
// through Escape before it is put into mark-up. Mark-up that is not well formed
// is shown as plain text.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "uiframework/core/WndHelper.h"

#include <QColor>
#include <QRect>

class QFont;
class QIcon;
class QPainter;
class TiXmlNode;

namespace MFCUtil {

class CHyperlink : public CWndBase {
    Q_OBJECT
public:
    enum : int { IDI_LINK_MARK = 20013, IDI_HELP_MARK = 20014, MARK_SIZE = 9, IMAGE_SIZE = 16 };

    // One run of text, one icon or one image.
    struct Token {
        QRect rectangle;                // where the last layout drew it
        Util::String text;
        QColor colour;
        const QFont* font = nullptr;
        int commandId = 0;
        int helpId = 0;
        const QIcon* icon = nullptr;
        int bitmapId = 0;

        bool IsActive() const { return commandId != 0 || helpId != 0; }
        // Draws at position and moves it right; answers the size drawn. A
        // disabled control gives the colour of its text.
        QSize Draw(QPainter& painter, QPoint& position, const QColor* disabledColour) const;
    };

    explicit CHyperlink(QWidget* parent = nullptr);

    // The text with &, <, >, " and ' written as references, to be shown as it is.
    static Util::String Escape(const Util::String& text);

    void SetBkColor(const QColor& colour);
    const QColor& GetBkColor() const { return background; }
    // Whether a command link is preceded by the link mark (true by default).
    void SetShowLinkMarks(bool show) { showLinkMarks = show; }

    // Sets the mark-up; false (and nothing done) when it equals the last one.
    bool ParseMarkup(const Util::String& markup);
    bool SetWindowText(const Util::String& markup) { return ParseMarkup(markup); }
    // The text without mark-up.
    Util::String GetText() const;
    // Copies whole leading tokens that fit, with the terminator, into the
    // buffer of size characters; answers the characters copied.
    int GetWindowText(char* buffer, int size) const;

    // Lays out and draws every token into the rectangle (its bottom is not
    // used); answers the total height and the widest token.
    QSize Layout(QPainter& painter, const QRect& rectangle);
    int GetHeightForWidth(int width);
    // The first token whose rectangle holds the point, -1 when none.
    int HitTest(const QPoint& point) const;
    int GetHelpText(const QPoint& point, Util::String& text) override;

    const Util::Vector<Token>& GetTokens() const { return tokens; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Token DefaultToken() const;
    void ParseChildren(const TiXmlNode& parent, const Token& style, Util::Vector<Token>& parsed) const;
    static void AddWords(const Util::String& text, const Token& style, Util::Vector<Token>& parsed);
    static void KeepSpacesOutOfUnderline(Util::Vector<Token>& parsed, std::size_t first, const QFont* plain);

    QColor background;
    Util::String markupText;
    bool showLinkMarks = true;
    bool helpShown = false;  // until the pointer leaves every token
    // The last height measured and its width: laying the text out again
    // shapes every word, and the top bar asks on every change of the page list.
    int measuredWidth = 0;
    int measuredHeight = 0;
    Util::Vector<Token> tokens;
};

}  // namespace MFCUtil
