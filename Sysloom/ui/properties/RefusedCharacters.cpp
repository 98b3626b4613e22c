#include "ui/properties/RefusedCharacters.h"

#include "model/items/ItemType.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QString>
#include <QStringList>

namespace {

constexpr int kFirstPrintable = 0x20;
constexpr int kLastLatin1 = 0xFF;

// The characters, in order, as a reader takes them in: runs of three or more
// as "A to Z", the space by name.
QString DescribeCharacters(const QString& characters)
{
    QStringList parts;
    for (qsizetype start = 0; start < characters.size();) {
        qsizetype end = start;
        while (end + 1 < characters.size() && characters[end + 1].unicode() == characters[end].unicode() + 1)
            ++end;
        const auto name = [](QChar character) {
            return character == QLatin1Char(' ') ? QStringLiteral("space") : QString(character);
        };
        if (end - start >= 2) {
            parts << name(characters[start]) + QStringLiteral(" to ") + name(characters[end]);
        } else {
            for (qsizetype at = start; at <= end; ++at)
                parts << name(characters[at]);
        }
        start = end + 1;
    }
    return parts.join(QStringLiteral(", "));
}


}  // namespace

bool ExplainRefusedCharacters(const CItemType* type, const QString& refused, QWidget* owner)
{
    if (!type)
        return false;
    QString taken;
    for (int code = kFirstPrintable; code <= kLastLatin1; ++code)
        if (type->IsValidText(Util::String(1, static_cast<char>(code)), nullptr))
            taken += QChar(code);
    if (taken.size() == kLastLatin1 - kFirstPrintable + 1)
        return false;
    QString outside;
    for (const QChar character : refused)
        if (!taken.contains(character) && !outside.contains(character))
            outside += character;
    if (outside.isEmpty())
        return false;
    // The masked edit types the letter O for a 0 the text refuses: the list
    // says so, as the user sees a 0 taken.
    const bool zeroAsLetterO = !taken.contains(QLatin1Char('0')) && taken.contains(QLatin1Char('O'));
    MFCUtil::ShowMessageBox(QStringLiteral("\"%1\" cannot be stored: this text takes only these characters: %2%3.")
                                .arg(outside, DescribeCharacters(taken),
                                     zeroAsLetterO ? QStringLiteral(" (a 0 becomes the letter O)") : QString()),
                            QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONEXCLAMATION, owner);
    return true;
}
