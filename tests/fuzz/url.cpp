// HTTPS URL building: a host ("name" or "name:port") and a server path, split at
// the input's first newline, make a URL whose scheme, host and port are the
// ones given whatever the path holds, or a Util::Exception. Parsing any text as
// a URL, form encoding and UTF-8 decoding take any bytes.

#include "FuzzInput.h"
#include "foundation/Exception.h"
#include "setup/net/HttpsRequest.h"
#include "setup/net/InetUtils.h"

#include <cstdlib>

namespace UrlFuzz {

using MFCUtil::CInetUtils;

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Util::String text = FuzzInput::Text(data, size);
    (void)CInetUtils::CURL(text);
    (void)CInetUtils::UrlEncode(text);
    (void)CInetUtils::Utf8ToText(data, data + size);

    const std::size_t newline = text.find('\n');
    if (newline == Util::String::npos)
        return 0;
    const Util::String host(text.substr(0, newline));
    const Util::String path(text.substr(newline + 1));
    Util::String url;
    try {
        url = Setup::BuildHttpsUrl(host, path);
    } catch (const Util::Exception&) {
        return 0;
    }
    // Nothing in the path reaches the scheme, the host or the port: they are
    // what the host text alone makes of them (a number as a name is an IPv4
    // address there too).
    const CInetUtils::CURL parsed(url);
    const CInetUtils::CURL server("https://" + host + "/");
    if (url.compare(0, 8, "https://") != 0 || parsed.host.empty() || parsed.port != server.port ||
        parsed.host.CompareNoCase(server.host.c_str()) != 0 || parsed.path.empty() || parsed.path[0] != '/')
        std::abort();
    return 0;
}

}  // namespace UrlFuzz
