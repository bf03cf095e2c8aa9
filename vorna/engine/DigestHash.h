#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <memory>

// One running digest of an algorithm a sum may name (SHA-256, SHA-512, SHA-1, MD5), through
// OpenSSL's libcrypto: it uses the processor's SHA instructions, where the hashes Qt 6.4
// carries cost about ten times the CPU, more than the rest of a download's work together.
class DigestHash {
public:
    explicit DigestHash(QCryptographicHash::Algorithm algorithm);
    ~DigestHash();
    DigestHash(const DigestHash &) = delete;
    DigestHash &operator=(const DigestHash &) = delete;

    QCryptographicHash::Algorithm algorithm() const { return m_algorithm; }
    void addData(QByteArrayView bytes);
    // The digest of all the bytes added; the same on every later call.
    QByteArray result();

private:
    struct Context;
    QCryptographicHash::Algorithm m_algorithm;
    std::unique_ptr<Context> m_context;
    QByteArray m_result;
};
