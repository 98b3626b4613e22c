/*
 * Turns a small markup text into a flat list of tokens, each a word, a mark or an image, and flows
 * them into lines. ParseMarkup builds the list, with ParseChildren handing font, colour and ids
 * down from element to element. Layout then draws the tokens and stores where each one landed.
 * Mouse and help handling look up those stored rectangles, so they answer for the latest layout,
 * and measuring a height runs the same Layout as painting does.
 */
#include "uiframework/controls/Hyperlink.h"

#include "foundation/Exception.h"
#include "foundation/XML.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/resources/BitmapResource.h"
#include "uiframework/app/Commands.h"
#include "uiframework/resources/Icon.h"
#include "uiframework/core/SaveDC.h"
#include "uiframework/app/StringTable.h"
#include "uiframework/core/Text.h"
#include "uiframework/controls/HyperlinkAccessible.h"
#include "uiframework/controls/TooltipBase.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace MFCUtil {

namespace {

// The link and help marks, loaded once and kept for the life of the process.
const CIcon& Mark(int id)
{
    // Static because tokens keep pointers to these icons' handles and would be left dangling if
    // the icons went away.
    static CIcon linkMark;
    static CIcon helpMark;
    CIcon& mark = id == CHyperlink::IDI_LINK_MARK ? linkMark : helpMark;
    if (mark.IsNull())
        mark.Load(id, CHyperlink::MARK_SIZE, CHyperlink::MARK_SIZE);
    return mark;
}

const QFont* AppFont(int index)
{
    // Returned by address and kept in tokens, so it has to outlive the call; it serves while there
    // is no application object.
    static const QFont fallback;
    CAppBase* app = CAppBase::GetApp();
    return app ? &app->GetFont(index) : &fallback;
}

// Switches the parser's white-space condensing off for its lifetime.
class KeepWhiteSpace {
public:
    // The setting belongs to the parser as a whole, not to one document. The destructor puts the
    // former value back even when parsing throws.
    KeepWhiteSpace() : condensed(TiXmlBase::IsWhiteSpaceCondensed()) { TiXmlBase::SetCondenseWhiteSpace(false); }
    ~KeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(condensed); }
    KeepWhiteSpace(const KeepWhiteSpace&) = delete;
    KeepWhiteSpace& operator=(const KeepWhiteSpace&) = delete;

private:
    bool condensed;
};

// The parser drops text that is only white space between two tags, so that
// "<strong>updated.</strong> <ul>Underlined</ul>" would lose its space. Such a
// run goes to the parser as an element of its own that carries the run.
const char* const spaceElement = "_space";

// Copies the markup and changes only runs of white space that fill the whole gap between two tags,
// or between a tag and either end of the text. White space next to words is copied as it is, since
// it belongs to a text the parser keeps.
Util::String KeepSpacesBetweenTags(const Util::String& markup)
{
    Util::String kept;
    kept.reserve(markup.size());
    bool afterTag = true;  // the start of the text counts as a tag's end
    std::size_t at = 0;
    while (at < markup.size()) {
        const char ch = markup[at];
        if (ch == '<') {
            // Copies the tag whole, quoted attribute values included.
            char quote = 0;
            for (; at < markup.size(); ++at) {
                const char in = markup[at];
                kept += in;
                // Inside quotes a '>' does not end the tag, and only the same kind of quote closes
                // the value.
                if (quote)
                    quote = in == quote ? 0 : quote;
                else if (in == '"' || in == '\'')
                    quote = in;
                else if (in == '>')
                    break;
            }
            // Steps over the '>'. For a tag that never closes this goes one past the end, which
            // the loop's condition still stops at.
            ++at;
            afterTag = true;
            continue;
        }
        std::size_t end = at;
        while (end < markup.size() && (markup[end] == ' ' || markup[end] == '\t' || markup[end] == '\n' ||
                                        markup[end] == '\r'))
            ++end;
        if (afterTag && end > at && (end == markup.size() || markup[end] == '<')) {
            kept += Util::String("<") + spaceElement + " text=\"";
            // A tab or line break is written as a character reference with its code, 10 for a line
            // feed, so that it survives as itself inside an attribute value.
            for (std::size_t each = at; each < end; ++each)
                kept += markup[each] == ' ' ? Util::String(" ") : Util::String::Format("&#%d;", markup[each]);
            kept += "\"/>";
            at = end;
            continue;
        }
        // Copies the white space found, or a single character when there was none, so each round
        // moves on by at least one.
        kept.append(markup, at, std::max(end, at + 1) - at);
        at = std::max(end, at + 1);
        afterTag = false;
    }
    return kept;
}

}  // namespace

// Draws one token and moves position right by its width; going down to a new line is left to
// Layout. An icon wins over a bitmap and a bitmap over text.
QSize CHyperlink::Token::Draw(QPainter& painter, QPoint& position, const QColor* disabledColour) const
{
    QSize size;
    if (icon) {
        icon->paint(&painter, QRect(position, QSize(MARK_SIZE, MARK_SIZE)));
        size = QSize(MARK_SIZE, MARK_SIZE);
    } else if (bitmapId) {
        const QPixmap image = LoadBitmapResource(bitmapId);
        // An image that cannot be loaded still takes its full space, so the words after it keep
        // their places.
        if (!image.isNull())
            painter.drawPixmap(QRect(position, QSize(IMAGE_SIZE, IMAGE_SIZE)), image);
        size = QSize(IMAGE_SIZE, IMAGE_SIZE);
    } else if (!text.empty()) {
        painter.setFont(*font);
        painter.setPen(disabledColour ? *disabledColour : colour);
        const QFontMetrics metrics = painter.fontMetrics();
        const QString shown = ToQString(text);
        // At the baseline, unclipped: an underline or an italic overhang
        // reaches past the text's advance box.
        painter.drawText(QPoint(position.x(), position.y() + metrics.ascent()), shown);
        size = QSize(metrics.horizontalAdvance(shown), metrics.height());
    }
    position.rx() += size.width();
    return size;
}

CHyperlink::CHyperlink(QWidget* parent) : CWndBase(parent)
{
    InstallHyperlinkAccessibility();
    SetBkColor(QApplication::palette().color(QPalette::Button));
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow the pointer.
    setMouseTracking(true);
    Mark(IDI_LINK_MARK);
    Mark(IDI_HELP_MARK);
}

// Makes plain text fit to be put into markup, so that ParseMarkup reads the same characters back.
// One pass over the input means the ampersands it writes are not escaped again.
Util::String CHyperlink::Escape(const Util::String& text)
{
    Util::String escaped;
    for (char ch : text) {
        switch (ch) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += ch;
        }
    }
    return escaped;
}

void CHyperlink::SetBkColor(const QColor& colour)
{
    background = colour;
    update();
}

CHyperlink::Token CHyperlink::DefaultToken() const
{
    Token token;
    // The colour is copied into the tokens at parsing time, which is why changeEvent has to parse
    // again for a new palette. The disabled colour is chosen only while drawing.
    token.colour = palette().color(QPalette::Active, QPalette::WindowText);
    token.font = AppFont(CAppBase::FONT_NORMAL);
    return token;
}

// Cuts the text into words that carry the white space after them, so joining the tokens gives the
// text back and a line can break at each cut. "one  two" becomes "one  " and "two".
void CHyperlink::AddWords(const Util::String& text, const Token& style, Util::Vector<Token>& parsed)
{
    auto addWord = [&](std::size_t from, std::size_t to) {
        Token token = style;
        token.text = text.substr(from, to - from);
        parsed.push_back(token);
    };
    const std::size_t length = text.size();
    std::size_t start = 0;
    // Starts at the second character, so a single leading space stays with the first word: " a b"
    // gives " a " and "b".
    for (std::size_t i = 1; i < length; ++i) {
        const char ch = text[i];
        const bool white = ch == ' ' || ch == '\t' || ch == '\n';
        // Cuts only at the last white character of a run, never inside it.
        if (white && (i + 1 == length || !std::isspace(static_cast<unsigned char>(text[i + 1])))) {
            addWord(start, i + 1);
            start = i + 1;
        }
    }
    if (start < length)
        addWord(start, length);
}

// Walks the tree depth first and appends tokens in reading order. Each element works on its own
// copy of the style, so its changes reach its children but not its siblings. An element of unknown
// name changes nothing, yet its text is still shown.
void CHyperlink::ParseChildren(const TiXmlNode& parent, const Token& style, Util::Vector<Token>& parsed) const
{
    for (const TiXmlNode* node = parent.FirstChild(); node; node = node->NextSibling()) {
        if (const TiXmlText* text = node->ToText()) {
            AddWords(text->ValueStr(), style, parsed);
            continue;
        }
        const TiXmlElement* element = node->ToElement();
        if (!element)
            continue;
        const Util::String name = element->ValueStr();
        Token changed = style;
        if (name == spaceElement) {
            const char* run = element->Attribute("text");
            // The kept run takes the surrounding style, as if it were ordinary text at this place.
            AddWords(run ? run : "", style, parsed);
            continue;
        }
        if (name == "a") {
            // Fonts are compared by address: a link directly in the heavy font gets the heavy
            // underlined one, any other the normal underlined one.
            changed.font = AppFont(style.font == AppFont(CAppBase::FONT_HEAVY) ? CAppBase::FONT_HEAVY_UNDERLINED
                                                                                : CAppBase::FONT_UNDERLINED);
            changed.colour = palette().color(QPalette::Active, QPalette::Link);
            // The map sorts by name, so cmdid is handled before helpid in whatever order they were
            // written. With cmdid 5 and helpid 9 the link mark comes first, with command 5 and
            // help 5; then the help mark with help 9; the words get command 5 and help 9.
            std::map<Util::String, Util::String> attributes;
            for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
                attributes[attribute->Name()] = attribute->Value();
            for (const auto& [attributeName, value] : attributes) {
                if (attributeName == "cmdid") {
                    changed.commandId = std::atoi(value.c_str());
                    // A command without a help id of its own is also its own help topic, unless
                    // one was inherited.
                    if (changed.helpId == 0)
                        changed.helpId = changed.commandId;
                    if (showLinkMarks) {
                        Token mark = changed;
                        mark.icon = &Mark(IDI_LINK_MARK).GetHandle();
                        parsed.push_back(mark);
                    }
                } else if (attributeName == "helpid") {
                    changed.helpId = std::atoi(value.c_str());
                    // Made from the surrounding style rather than the link's, so the mark does not
                    // take on this link's command and a click on it can show the help instead.
                    Token mark = style;
                    mark.icon = &Mark(IDI_HELP_MARK).GetHandle();
                    mark.helpId = changed.helpId;
                    parsed.push_back(mark);
                }
            }
        } else if (name == "strong") {
            changed.font = AppFont(CAppBase::FONT_HEAVY);
        } else if (name == "red") {
            changed.colour = QColor(255, 0, 0);
        } else if (name == "img") {
            const char* source = element->Attribute("src");
            // A missing or non-numeric source gives 0, which means no bitmap.
            changed.bitmapId = source ? std::atoi(source) : 0;
            parsed.push_back(changed);
        } else if (name == "em") {
            changed.font = AppFont(CAppBase::FONT_ITALIC);
        } else if (name == "ul") {
            changed.font = AppFont(CAppBase::FONT_UNDERLINED);
        } else if (name == "action") {
            changed.icon = &Mark(IDI_LINK_MARK).GetHandle();
            parsed.push_back(changed);
        }
        // Taken after the marks were added, so that the clean-up below looks only at what the
        // link's children produced.
        const std::size_t first = parsed.size();
        ParseChildren(*element, changed, parsed);
        if (name == "a")
            KeepSpacesOutOfUnderline(parsed, first, style.font);
    }
}

// A space that ends a link's words before an image or at the link's end is
// drawn in the surrounding font: the underline stops with the last word.
void CHyperlink::KeepSpacesOutOfUnderline(Util::Vector<Token>& parsed, std::size_t first, const QFont* plain)
{
    for (std::size_t index = first; index < parsed.size(); ++index) {
        Token& token = parsed[index];
        const std::size_t end = token.text.find_last_not_of(" \t\n");
        // Passes over marks, images and words of nothing but white space, words with no white
        // space at their end, and words that are not underlined.
        if (end == Util::String::npos || end + 1 == token.text.size() || !token.font->underline())
            continue;
        // An empty text marks an icon or image. In a link reading "More info " the word "More " is
        // followed by text and stays whole, while "info " is split.
        const bool lastWord = index + 1 == parsed.size() || parsed[index + 1].text.empty();
        if (!lastWord)
            continue;
        // Copied from the link's token, so the space keeps the command and colour and remains part
        // of the link for clicks; only its font differs.
        Token space = token;
        space.text = token.text.substr(end + 1);
        space.font = plain;
        token.text.resize(end + 1);
        // Inserting may move the whole list, so token must not be used after this line. The step
        // below then passes over the new space.
        parsed.insert(parsed.begin() + static_cast<std::ptrdiff_t>(index) + 1, space);
        ++index;
    }
}

bool CHyperlink::ParseMarkup(const Util::String& markup)
{
    // The same markup again costs no parsing or repaint. Code that needs a fresh parse must clear
    // markupText first, as changeEvent does.
    if (markup == markupText)
        return false;
    markupText = markup;
    // Built apart from tokens, which is replaced only once the new list is complete.
    Util::Vector<Token> parsed;
    try {
        Util::XMLDoc document;
        {
            // The inner block limits the changed parser setting to this one parse.
            KeepWhiteSpace keep;
            // The outer element gives plain text and several elements side by side the single root
            // that XML asks for.
            document.Parse("<doc>" + KeepSpacesBetweenTags(markup) + "</doc>");
        }
        ParseChildren(*document.GetRoot().GetNode(), DefaultToken(), parsed);
    } catch (const Util::Exception&) {
        // Not well formed: shown as it is, mark-up and all.
        parsed.clear();
        AddWords(markup, DefaultToken(), parsed);
    }
    tokens = std::move(parsed);
    // Marks the stored height as out of date: GetHeightForWidth answers widths below 1 before it
    // looks here, so 0 matches no request.
    measuredWidth = 0;
    update();
    return true;
}

Util::String CHyperlink::GetText() const
{
    Util::String text;
    for (const Token& token : tokens)
        text += token.text;
    return text;
}

int CHyperlink::GetWindowText(char* buffer, int size) const
{
    if (size < 1)
        return 0;
    std::size_t copied = 0;
    for (const Token& token : tokens) {
        // Copies whole tokens only and leaves one place for the closing null. With a size of 8,
        // "Hello " fits into the 7 places but "world" does not, so the result is "Hello " and 6.
        if (copied + token.text.size() > static_cast<std::size_t>(size - 1))
            break;
        std::copy(token.text.begin(), token.text.end(), buffer + copied);
        copied += token.text.size();
    }
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

// Draws and measures in one pass, so the stored rectangles agree with what was drawn. Position
// moves along the line, and lineHeight holds the tallest token of the line so far.
QSize CHyperlink::Layout(QPainter& painter, const QRect& rectangle)
{
    QSize size(0, 0);
    QPoint position = rectangle.topLeft();
    int lineHeight = 0;
    // Disabled text in the palette's colour for it, images unchanged.
    const QColor disabled = palette().color(QPalette::Disabled, QPalette::WindowText);
    const QColor* disabledColour = isEnabled() ? nullptr : &disabled;
    for (Token& token : tokens) {
        if (!token.text.empty() && !token.icon && !token.bitmapId) {
            painter.setFont(*token.font);
            const QFontMetrics metrics = painter.fontMetrics();
            const QString shown = ToQString(token.text);
            // A word must fit with all its ink: an italic one reaches past its advance.
            const int width = std::max(metrics.horizontalAdvance(shown), metrics.boundingRect(shown).right() + 1);
            // Only words wrap; a mark or image stays on the line it has reached. A word at the
            // start of a line is never moved, so one wider than the whole area cannot wrap for
            // ever. In a width of 100 from 0, a word of 30 fits at 71 but wraps at 72.
            if (position.x() + width > rectangle.left() + rectangle.width() + 1 && position.x() > rectangle.left()) {
                size.rheight() += lineHeight;
                position = QPoint(rectangle.left(), position.y() + lineHeight);
                lineHeight = 0;
            }
        }
        // Draw moves position on, so the token's corner has to be noted before it.
        const QPoint start = position;
        const QSize drawn = token.Draw(painter, position, disabledColour);
        token.rectangle = QRect(start, drawn);
        size.setWidth(std::max(size.width(), drawn.width()));
        lineHeight = std::max(lineHeight, drawn.height());
    }
    // The loop adds a line's height only on wrapping, so the last line is added here.
    size.rheight() += lineHeight;
    return size;
}

int CHyperlink::GetHeightForWidth(int width)
{
    if (width < 1)
        return 0;
    if (width == measuredWidth)
        return measuredHeight;
    // One pixel is enough: Layout needs a painter for the font metrics, and what it draws here is
    // thrown away.
    QImage memory(1, 1, QImage::Format_ARGB32);
    QPainter painter(&memory);
    CSaveDC saved(painter);
    // This also overwrites the tokens' rectangles, which then follow the measured width until the
    // next paint.
    measuredHeight = Layout(painter, QRect(0, 0, width - 10, 0)).height();
    measuredWidth = width;
    return measuredHeight;
}

int CHyperlink::HitTest(const QPoint& point) const
{
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        if (tokens[index].rectangle.contains(point))
            return static_cast<int>(index);
    }
    return -1;
}

int CHyperlink::GetHelpText(const QPoint& point, Util::String& text)
{
    const int hit = HitTest(point);
    if (hit < 0)
        return 0;
    const Token& token = tokens[static_cast<std::size_t>(hit)];
    // A command's own text comes first; if the string table has none, the help id gets its turn
    // below.
    if (token.commandId) {
        text = LoadString(token.commandId);
        if (!text.empty()) {
            const std::size_t lineFeed = text.find('\n');
            // A first line without a full stop is cut off there and given one, so "Open file" with
            // more lines after it becomes "Open file."; a first line that already ends in one
            // leaves the text whole.
            if (lineFeed != Util::String::npos && lineFeed > 0 && text[lineFeed - 1] != '.')
                text = text.substr(0, lineFeed) + ".";
            // One above the id, as in the help branch; 0 is left to mean that there is no help at
            // this point.
            return token.commandId + 1;
        }
    }
    if (token.helpId && !LoadString(token.helpId).empty()) {
        text = "View definition";
        return token.helpId + 1;
    }
    return 0;
}

void CHyperlink::paintEvent(QPaintEvent*)
{
    CSavePaintDC painter(this);
    painter.fillRect(rect(), background);
    // Each paint lays the tokens out anew, which brings the rectangles for hit tests up to date
    // with the control's size.
    Layout(painter, rect());
}

void CHyperlink::mousePressEvent(QMouseEvent* event)
{
    const int hit = HitTest(event->position().toPoint());
    if (hit >= 0 && event->button() == Qt::LeftButton) {
        // A copy, because a command may lead to new markup, and ParseMarkup replaces the list a
        // reference would point into.
        const Token token = tokens[static_cast<std::size_t>(hit)];
        // A token with both ids runs its command; its help is then reached through GetHelpText.
        if (token.commandId) {
            setFocus();
            CCommands::Instance().Execute(token.commandId, this);
        } else if (token.helpId) {
            const QPoint screen = mapToGlobal(event->position().toPoint());
            CTooltipBase::Instance().Show(LoadString(token.helpId), screen.x(), screen.y(), 0,
                                          static_cast<unsigned>(-1), 3);
            // Lets mouseMoveEvent hide only a tooltip that was shown from here.
            helpShown = true;
        }
    }
    CWndBase::mousePressEvent(event);
}

void CHyperlink::mouseMoveEvent(QMouseEvent* event)
{
    const int hit = HitTest(event->position().toPoint());
    if (hit >= 0 && tokens[static_cast<std::size_t>(hit)].IsActive()) {
        CAppBase* app = CAppBase::GetApp();
        setCursor(app ? app->GetCursor(CAppBase::CURSOR_HAND) : QCursor(Qt::PointingHandCursor));
    } else {
        unsetCursor();
    }
    // The help stays while the pointer moves from token to token and goes once it is over none.
    if (hit < 0 && helpShown) {
        helpShown = false;
        CTooltipBase::Instance().Hide();
    }
    CWndBase::mouseMoveEvent(event);
}

void CHyperlink::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    // The text's colours come from the palette: a new palette colours it anew.
    if (event->type() == QEvent::PaletteChange && !markupText.empty()) {
        // A copy is needed because ParseMarkup returns early for unchanged markup: the stored text
        // is cleared to get past that check, and a reference to it would then be empty.
        const Util::String markup = markupText;
        markupText.clear();
        ParseMarkup(markup);
    }
    CWndBase::changeEvent(event);
}

}  // namespace MFCUtil

#include "moc_Hyperlink.cpp"
