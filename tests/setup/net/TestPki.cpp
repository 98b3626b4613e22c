/*
 * Makes a throwaway certificate authority and server certificates signed by it, and writes them as
 * PEM files for a server or client to load. MakeAuthority and Issue follow the same path: new key,
 * bare certificate, issuer name, extensions, signature, file. The signature comes after the
 * extensions because it covers the fields set before it. An Authority also keeps its key and
 * certificate in memory, since Issue needs both.
 */
#include "TestPki.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace TestPki {

namespace {

Key NewKey()
{
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("cannot make a key");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // "hash" is computed from the subject's key and "keyid" is read from the issuer, so both
    // certificates go into the context.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension)
        throw std::runtime_error("bad extension " + value);
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// The result has no issuer and no signature yet; the caller adds both.
Certificate NewCertificate(EVP_PKEY* key, const std::string& commonName, long fromDays, long untilDays)
{
    static long serial = 1;
    Certificate certificate(X509_new(), X509_free);
    // Version numbers count from zero: 2 is X.509 v3, which extensions require.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), ++serial);
    // Offsets count from now, so -1 day starts the validity 86400 seconds ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), untilDays * 86400);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    return certificate;
}

void WritePem(const std::filesystem::path& file, X509* certificate, EVP_PKEY* key)
{
    FILE* out = std::fopen(file.c_str(), "w");
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    const bool written = certificate ? PEM_write_X509(out, certificate)
                                     : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    // Buffered data may fail to reach the disk as late as fclose, so its result counts too.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

Authority MakeAuthority(const std::filesystem::path& folder, const std::string& name)
{
    Authority authority;
    authority.key = NewKey();
    authority.certificate = NewCertificate(authority.key.get(), name, -1, 365);
    X509* certificate = authority.certificate.get();
    // Issuer and subject are the same: the authority signs itself.
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
    AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The "keyid:always" in Issue reads this identifier from the authority and fails without it.
    AddExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    X509_sign(certificate, authority.key.get(), EVP_sha256());
    authority.file = folder / (name + ".pem");
    WritePem(authority.file, certificate, nullptr);
    return authority;
}

ServerFiles Issue(const Authority& authority, const std::filesystem::path& folder, const std::string& name,
                  const std::string& altNames, long fromDays, long untilDays)
{
    Key key = NewKey();
    Certificate certificate = NewCertificate(key.get(), name, fromDays, untilDays);
    X509* issuer = authority.certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(issuer));
    AddExtension(certificate.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(certificate.get(), issuer, NID_ext_key_usage, "serverAuth");
    AddExtension(certificate.get(), issuer, NID_subject_alt_name, altNames);
    AddExtension(certificate.get(), issuer, NID_authority_key_identifier, "keyid:always");
    X509_sign(certificate.get(), authority.key.get(), EVP_sha256());
    ServerFiles files{folder / (name + ".pem"), folder / (name + ".key")};
    WritePem(files.certificate, certificate.get(), nullptr);
    WritePem(files.key, nullptr, key.get());
    return files;
}

}  // namespace TestPki
