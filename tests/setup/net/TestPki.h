#pragma once

// Certificates made for one test with OpenSSL: an authority and server
// certificates it signs, written as PEM files into a folder.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>

namespace TestPki {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

struct Authority {
    Key key{nullptr, EVP_PKEY_free};
    Certificate certificate{nullptr, X509_free};
    std::filesystem::path file;  // its certificate, PEM
};

struct ServerFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// A self-signed authority; its certificate is written to folder/<name>.pem.
Authority MakeAuthority(const std::filesystem::path& folder, const std::string& name);

// A server certificate for altNames (e.g. "IP:127.0.0.1" or "DNS:x.example"),
// valid from fromDays to untilDays relative to now, signed by authority.
ServerFiles Issue(const Authority& authority, const std::filesystem::path& folder, const std::string& name,
                  const std::string& altNames, long fromDays = -1, long untilDays = 30);

}  // namespace TestPki
