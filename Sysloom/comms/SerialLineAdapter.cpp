/*
 * Forwards the model's serial line calls to the application's link, which is held by reference and
 * must outlive the adapter. Nothing is buffered or caught here, so time-outs and exceptions are
 * the link's own.
 */
#include "comms/SerialLineAdapter.h"

Util::String CSerialLineAdapter::Command(const Util::String& command, int timeoutMs)
{
    return link.Command(command.c_str(), timeoutMs);
}

Util::String CSerialLineAdapter::ReadLine(int timeoutMs)
{
    return link.ReadLine(timeoutMs);
}

void CSerialLineAdapter::Read(void* buffer, int count, int* countRead, int timeoutMs)
{
    link.Read(buffer, count, countRead, timeoutMs);
}

void CSerialLineAdapter::Write(const void* data, int length)
{
    link.Write(data, length);
}

void CSerialLineAdapter::WriteText(const char* text)
{
    link.WriteText(text);
}

void CSerialLineAdapter::Discard()
{
    link.Discard();
}

void CSerialLineAdapter::SetBaudRate(int rate)
{
    link.SetBaudRate(rate);
}
