/*
 * Plays the product's end of a serial line from a queue of exchanges. A write takes the front
 * exchange, compares the text and appends the reply to the input, from which the reads then take
 * their bytes. Nothing waits: timeouts are ignored, and a reply is complete as soon as the write
 * returns.
 */
#include "model/ScriptedSerial.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

void ScriptedSerial::ExpectScriptDone() const
{
    for (const Exchange& left : script)
        ADD_FAILURE() << "The exchange \"" << left.expect << "\" never happened";
}

void ScriptedSerial::CheckOpen() const
{
    if (!open)
        throw Util::Exception("Port is not open.");
}

void ScriptedSerial::Consume(const std::string& text)
{
    written += text;
    if (script.empty()) {
        ADD_FAILURE() << "Unexpected write \"" << text << "\"";
        return;
    }
    const Exchange next = script.front();
    script.pop_front();
    EXPECT_EQ(next.expect, text);
    input += next.reply;
}

Util::String ScriptedSerial::Command(const Util::String& command, int timeoutMs)
{
    CheckOpen();
    // A broken echo is settled before Consume: the entry is used up, but its text is not compared
    // and its reply never becomes input.
    if (!script.empty() && !script.front().echo) {
        written += command;
        script.pop_front();
        throw Util::Exception(Util::String::Format("Error executing \"%s\" command.", command.c_str()).c_str());
    }
    Consume(command);
    return ReadLine(timeoutMs);
}

Util::String ScriptedSerial::ReadLine(int)
{
    CheckOpen();
    const std::size_t end = input.find('\r');
    std::string line = input.substr(0, end);
    // Takes the '\r' away with the line: "OK\rNEXT" leaves "NEXT". Without a '\r' everything goes;
    // npos + 1 would wrap to 0 and erase nothing.
    input.erase(0, end == std::string::npos ? std::string::npos : end + 1);
    // NULs go first, so they vanish and don't turn into spaces in the loop below.
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    for (char& c : line)
        if (!std::isprint(static_cast<unsigned char>(c)) && !std::isspace(static_cast<unsigned char>(c)))
            c = ' ';
    return line;
}

void ScriptedSerial::Read(void* buffer, int count, int* countRead, int)
{
    CheckOpen();
    const std::size_t available = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), input.size());
    std::memcpy(buffer, input.data(), available);
    input.erase(0, available);
    // A caller that passes countRead accepts a short read; one that passes null needs all the
    // bytes. The bytes that did arrive are already consumed when this throws.
    if (countRead)
        *countRead = static_cast<int>(available);
    else if (static_cast<int>(available) < count)
        throw Util::Exception("The product did not answer in time.");
}

void ScriptedSerial::Write(const void* data, int length)
{
    CheckOpen();
    // One call matches one exchange, so text split over two writes needs two entries. The explicit
    // length keeps zero bytes in binary data.
    Consume(std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)));
}

void ScriptedSerial::WriteText(const char* text)
{
    Write(text, static_cast<int>(std::strlen(text)));
}

void ScriptedSerial::Discard()
{
    ++discards;
    input.clear();
}
