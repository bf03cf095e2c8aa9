/*
 * Wraps an OpenSSL EVP digest context behind Qt's algorithm enum. The constructor picks the EVP
 * digest and starts it, addData feeds bytes to it, and result finalizes once and keeps the digest.
 */
#include "DigestHash.h"

#include <openssl/evp.h>

namespace {

const EVP_MD *digestOf(QCryptographicHash::Algorithm algorithm)
{
    switch (algorithm) {
    case QCryptographicHash::Sha512:
        return EVP_sha512();
    case QCryptographicHash::Sha1:
        return EVP_sha1();
    case QCryptographicHash::Md5:
        return EVP_md5();
    // Every algorithm not listed, Sha256 included, falls to SHA-256.
    default:
        return EVP_sha256();
    }
}

} // namespace

// The context is freed along with Context; DigestHash's destructor is defaulted here, where
// Context is complete, as unique_ptr requires.
struct DigestHash::Context {
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
};

DigestHash::DigestHash(QCryptographicHash::Algorithm algorithm)
    : m_algorithm(algorithm)
    , m_context(std::make_unique<Context>())
{
    EVP_DigestInit_ex(m_context->context, digestOf(algorithm), nullptr);
}

DigestHash::~DigestHash() = default;

void DigestHash::addData(QByteArrayView bytes)
{
    // An empty view adds nothing, so no call is made for it.
    if (!bytes.isEmpty())
        EVP_DigestUpdate(m_context->context, bytes.data(), size_t(bytes.size()));
}

QByteArray DigestHash::result()
{
    // Finalizing ends the context, so the digest is computed on the first call only and later
    // calls return the stored bytes.
    if (m_result.isEmpty()) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context->context, digest, &length);
        m_result = QByteArray(reinterpret_cast<const char *>(digest), qsizetype(length));
    }
    return m_result;
}
