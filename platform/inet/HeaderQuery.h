#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace platform::inet {

// Answers header queries by info level from the final response's header block and the
// bytes of the request that was sent last. Knows nothing of sockets, so the level rules
// and the buffer rules are checked on plain text.
class HeaderQuery {
public:
    HeaderQuery() = default;
    // Each block: its first line (status or request line), header lines, optionally the
    // empty line; lines end with CR LF or LF.
    HeaderQuery(const QByteArray &responseBlock, const QByteArray &requestBlock);

    // The value of `level` (query::*, optionally with query::FlagRequestHeaders) and the
    // occurrence `index` of a repeated header; nullopt when there is none. Sets
    // *unsupported for levels and modifier flags this layer does not answer.
    std::optional<QByteArray> value(quint32 level, quint32 index, bool *unsupported = nullptr) const;

    // HttpQueryInfo's buffer rules over value(): see UrlRequest::queryInfo. Sets lastError()
    // on failure.
    bool query(quint32 level, char *buffer, quint32 *length, quint32 *index) const;

private:
    struct Block {
        QByteArray firstLine;
        QList<QByteArray> lines; // header lines, without line ends
        QByteArray raw; // as sent, for the request
    };
    static Block parse(const QByteArray &text);
    static std::optional<QByteArray> field(const Block &block, const QByteArray &name, quint32 index);

    Block m_response;
    Block m_request;
};

} // namespace platform::inet
