#pragma once

// Bytes that name what something on the diagram is drawn from, compared and
// used as a key. Values are appended as they are held in memory, numbers at
// their own width and texts after their length, so that two different
// sequences of the same kinds of values never give the same bytes; nothing is
// converted on the way, which keeps a repeated comparison cheap.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <string_view>
#include <type_traits>

class LooksBytes {
public:
    explicit LooksBytes(QByteArray& bytes) : bytes(bytes) {}

    template <typename Number>
        requires std::is_arithmetic_v<Number>
    LooksBytes& operator<<(Number value)
    {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    LooksBytes& operator<<(std::string_view text) { return *this << text.size() << Raw{text}; }
    LooksBytes& operator<<(QPoint point) { return *this << point.x() << point.y(); }
    LooksBytes& operator<<(QSize size) { return *this << size.width() << size.height(); }
    LooksBytes& operator<<(const QRect& rect) { return *this << rect.topLeft() << rect.size(); }

private:
    struct Raw {
        std::string_view text;
    };
    LooksBytes& operator<<(Raw raw)
    {
        bytes.append(raw.text.data(), qsizetype(raw.text.size()));
        return *this;
    }

    QByteArray& bytes;
};
