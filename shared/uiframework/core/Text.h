#pragma once

// Conversions between the programs' 8-bit Latin-1 text and Qt's QString. All
// text crosses into and out of Qt through these two functions only.

#include <QString>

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

}  // namespace MFCUtil
