/*
 * Converts between the text forms the HTTPS client needs: a URL into its parts, form values into
 * percent encoding, UTF-8 replies into 8-bit text, and text into 7-bit bytes. The functions keep
 * no state between calls, and malformed UTF-8 shortens the result instead of raising an error.
 */
#include "setup/net/InetUtils.h"

#include <curl/curl.h>

#include <memory>

namespace MFCUtil {

CInetUtils::CURL::CURL(const Util::String& url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_DEFAULT_SCHEME) != CURLUE_OK)
        return;
    // Fetches one part as a string of its own; libcurl allocates the text, so it is copied and
    // then released with curl_free. A part the URL lacks comes back empty.
    auto part = [&parsed](CURLUPart which, unsigned flags) {
        char* text = nullptr;
        if (curl_url_get(parsed.get(), which, &text, flags) != CURLUE_OK)
            return Util::String();
        Util::String result(text);
        curl_free(text);
        return result;
    };
    host = part(CURLUPART_HOST, 0);
    path = part(CURLUPART_PATH, CURLU_URLDECODE);
    if (Util::String query = part(CURLUPART_QUERY, 0); !query.empty())
        extra = "?" + query;
    const Util::String number = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    port = number.empty() ? 0 : static_cast<std::uint16_t>(std::stoul(number));
}

Util::String CInetUtils::UrlEncode(const Util::String& text)
{
    static const char hex[] = "0123456789abcdef";
    Util::String encoded;
    // The unsigned type keeps the table index below in range for bytes over 0x7F: 0xE9 gives
    // hex[14] and hex[9], "%e9".
    for (unsigned char ch : text) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '*' ||
            ch == '-' || ch == '.' || ch == '_') {
            encoded += static_cast<char>(ch);
        } else if (ch == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += hex[ch >> 4];
            encoded += hex[ch & 0x0F];
        }
    }
    return encoded;
}

Util::String CInetUtils::Utf8ToText(const unsigned char* begin, const unsigned char* end)
{
    static const unsigned char masks[] = {0x80, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    static const unsigned char leads[] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    Util::String text;
    for (const unsigned char* at = begin; at < end;) {
        int length = 0;
        // Finds how many bytes follow the lead byte; 6 means it is no lead byte. For 0xC3 0xA9
        // length is 1, the lead leaves 3, and (3 << 6) | 0x29 makes 0xE9.
        while (length < 6 && (*at & masks[length]) != leads[length])
            ++length;
        // A sequence cut off by the end of the data stops here, before the loop below could read
        // past it.
        if (length == 6 || end - at < length + 1)
            break;
        std::uint32_t codePoint = *at & static_cast<unsigned char>(~masks[length]);
        bool whole = true;
        for (int follow = 1; follow <= length; ++follow) {
            if ((at[follow] & 0xC0) != 0x80) {
                whole = false;
                break;
            }
            codePoint = (codePoint << 6) | (at[follow] & 0x3F);
        }
        if (!whole)
            break;
        text += codePoint > 0xFF ? '?' : static_cast<char>(codePoint);
        at += length + 1;
    }
    return text;
}

Util::Buffer CInetUtils::TextToBuffer(const Util::String& text)
{
    Util::Buffer bytes(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<unsigned char>(text[i]) & 0x7F;
    return bytes;
}

}  // namespace MFCUtil
