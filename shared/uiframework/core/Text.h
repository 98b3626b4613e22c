#pragma once

// Conversions between the programs' 8-bit text and Qt's QString. All text
// crosses into and out of Qt through the functions here:
// - ToQString and ToLatin1 for the programs' own text, which is Latin-1 (the
//   documents' texts, names, numbers typed in edits);
// - PathToQString and QStringToPath for file names, which are the file
//   system's bytes (nearly always UTF-8), as Qt's file classes and dialogs
//   take and give them;
// - ShownText for a text that is only shown and may quote a file name among
//   Latin-1 text (a message, a title, a menu entry).

#include <QFile>
#include <QString>

#include <algorithm>
#include <string>
#include <string_view>

namespace MFCUtil {

inline QString ToQString(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToLatin1(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A file name as Qt's file classes and dialogs take it. Bytes that are not
// UTF-8 come out as U+FFFD, as in Qt's own listings of a folder.
inline QString PathToQString(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// The file system's bytes of a file name that Qt gave.
inline std::string QStringToPath(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The file name an edit holds that was given shown: shown itself while the
// text is still what PathToQString made of it (its bytes need not be UTF-8).
inline std::string EditedPath(const QString& text, std::string_view shown)
{
    return text == PathToQString(shown) ? std::string(shown) : QStringToPath(text);
}

// A text to show: every well-formed UTF-8 sequence of two bytes or more (a
// file name's character) as its character, every other byte as Latin-1.
QString ShownText(std::string_view text);

// Whether every character of the text has a place in Latin-1; ToLatin1 would
// turn any other into "?".
inline bool FitsLatin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.unicode() < 0x100; });
}

// A caption without its mnemonic markers ("&Yes" -> "Yes").
inline std::string WithoutAmpersands(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

// A control's text as a reader reads it, without its mnemonic marks ("&&"
// stands for "&").
QString WithoutMnemonics(const QString& text);

// Where a wrapped line may break inside a word that holds a "/".
enum class PathBreaks {
    Nowhere,      // unless the path is longer than a whole line
    AfterSlash,   // after any of its "/", never inside a name
};

// The text for wrapped lines: every word that holds a "/" (a path, a device)
// is joined by word joiners (U+2060) between its characters, so that line
// breaking never splits it unless it is longer than a whole line; with
// PathBreaks::AfterSlash a zero-width space (U+200B) after each "/" offers a
// break there instead.
inline QString WithWholePaths(const QString& text, PathBreaks breaks = PathBreaks::Nowhere)
{
    QString joined;
    joined.reserve(text.size());
    qsizetype wordStart = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !text[at].isSpace())
            continue;
        const QString word = text.mid(wordStart, at - wordStart);
        if (word.contains(QLatin1Char('/'))) {
            for (qsizetype i = 0; i < word.size(); ++i) {
                if (i > 0)
                    joined += breaks == PathBreaks::AfterSlash && word[i - 1] == QLatin1Char('/') ? QChar(0x200B)
                                                                                                 : QChar(0x2060);
                joined += word[i];
            }
        } else {
            joined += word;
        }
        if (at < text.size())
            joined += text[at];
        wordStart = at + 1;
    }
    return joined;
}

// The text without the joiners and break offers WithWholePaths put in.
inline QString WithoutPathJoiners(QString text)
{
    text.remove(QChar(0x2060));
    text.remove(QChar(0x200B));
    return text;
}

}  // namespace MFCUtil
