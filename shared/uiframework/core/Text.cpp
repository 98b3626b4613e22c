/*
 * Builds display strings for Qt, mixing decoded UTF-8 with Latin-1 bytes and resolving mnemonic
 * marks.
 */
#include "uiframework/core/Text.h"

#include "foundation/Latin1.h"

namespace MFCUtil {

QString ShownText(std::string_view text)
{
    QString shown;
    shown.reserve(static_cast<qsizetype>(text.size()));
    for (size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        const size_t length = Util::Utf8SequenceAt(text, at, codePoint);
        // Length 0 means no sequence was decoded here; the byte's value then serves directly as
        // the code point, since Latin-1 matches the first 256 of Unicode.
        if (length == 0) {
            codePoint = static_cast<unsigned char>(text[at]);
            ++at;
        } else {
            at += length;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            shown += QChar(QChar::highSurrogate(codePoint));
            shown += QChar(QChar::lowSurrogate(codePoint));
        } else {
            shown += QChar(static_cast<char16_t>(codePoint));
        }
    }
    return shown;
}

QString WithoutMnemonics(const QString& text)
{
    QString stripped;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // Skips the mark and copies the next character whatever it is, so "Save && &Quit" becomes
        // "Save & Quit"; a mark at the very end is dropped.
        if (text[at] == QLatin1Char('&') && ++at == text.size())
            break;
        stripped += text[at];
    }
    return stripped;
}

}  // namespace MFCUtil
