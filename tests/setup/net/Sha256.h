/*
 * Hashes a string in one call through OpenSSL and spells each digest byte as two hex digits, so 10
 * becomes 0a.
 */
#pragma once

#include <openssl/evp.h>

#include <cstdio>
#include <string>

// The SHA-256 digest of bytes as 64 lowercase hex digits.
inline std::string Sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}
