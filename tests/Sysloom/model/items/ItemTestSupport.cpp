/*
 * Gives the item tests a value backed by image bits, a stream that collects error reports and one
 * that keeps its output in memory. The item holds its text apart from the image: SetText pushes
 * the text into the image at once, while ReadFromImage replaces the text with the bytes found
 * there.
 */
#include "ItemTestSupport.h"

#include "foundation/XHTML.h"

#include <algorithm>

namespace ItemTest {

int BitsItem::destroyed = 0;

BitsItem::BitsItem(const char* name, Util::Buffer& image, const std::vector<Address>& fields) : CItem(name)
{
    this->image = &image;
    internal = false;
    for (const Address& field : fields)
        AddAddress(field, GetAddressCount());
}

BitsItem::BitsItem(Util::Buffer& image, const Util::XMLElement& element, CItem* parent)
    : CItem(nullptr, &image, element, parent, CItemType::Find("int"), nullptr)
{
}

std::vector<unsigned char> BitsItem::Read() const
{
    // Rounds up to whole bytes: 12 bits need (12 + 7) / 8 = 2.
    std::vector<unsigned char> value(static_cast<std::size_t>(GetBitCount() + 7) / 8);
    GetBits(value.data());
    return value;
}

void BitsItem::Write(const std::vector<unsigned char>& value)
{
    SetBits(value.data());
}

bool BitsItem::ReadFromImage()
{
    const std::vector<unsigned char> value = Read();
    text.assign(value.begin(), value.end());
    return true;
}

bool BitsItem::WriteToImage()
{
    // Short text is padded with spaces and long text cut: "Hi" in 32 bits becomes "Hi" and two
    // spaces.
    std::vector<unsigned char> value(static_cast<std::size_t>(GetBitCount() + 7) / 8, ' ');
    std::copy_n(text.begin(), std::min(text.size(), value.size()), value.begin());
    Write(value);
    return true;
}

void BitsItem::SetText(const Util::String& newText)
{
    text = newText;
    WriteToImage();
}

void ReportCapture::Report(const char* text, int level)
{
    if (level == LEVEL_ERROR)
        errors.emplace_back(text);
}

void MemoryStream::WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count)
{
    // Grows the content when needed but never shrinks it, so an earlier position can be
    // overwritten.
    content.resize(std::max<std::size_t>(content.size(), bytePosition + count));
    std::copy_n(static_cast<const char*>(bytes), count, content.begin() + static_cast<std::ptrdiff_t>(bytePosition));
}

std::string MemoryStream::Text()
{
    if (!pendingLine.empty())
        EndLine();
    return content;
}

}  // namespace ItemTest
