#pragma once

#include <QByteArrayView>
#include <QList>

#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: a broken promise stops the run as a crash does (libFuzzer
// keeps the input that broke it), and the ways a peer's bytes may arrive.
namespace fuzz {

[[noreturn]] inline void fail(const char *promise, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, promise);
    std::abort();
}

// The same bytes as one read, cut in two at `cut` (taken modulo the length), and one byte
// per read. A reader that keeps state across reads must make the same of each.
inline QList<QList<QByteArrayView>> Deliveries(QByteArrayView data, size_t cut)
{
    QList<QByteArrayView> whole { data };
    const qsizetype at = data.isEmpty() ? 0 : qsizetype(cut % size_t(data.size() + 1));
    QList<QByteArrayView> halves { data.first(at), data.sliced(at) };
    // Nothing at all still comes as one (empty) read, as it does whole.
    QList<QByteArrayView> bytes;
    if (data.isEmpty())
        bytes.append(data);
    for (qsizetype i = 0; i < data.size(); ++i)
        bytes.append(data.sliced(i, 1));
    return { whole, halves, bytes };
}

} // namespace fuzz

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            fuzz::fail(#condition, __FILE__, __LINE__);                                                      \
    } while (false)
