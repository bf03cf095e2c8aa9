#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// How a file fetched over several connections is cut: pieces that tile the file from its
// first byte to its last, each fetched from its start by one connection and written in
// place. A piece is done from its start up to start + done; a connection that has finished
// its piece takes the far part of the one that would end last, so a slow connection never
// holds up the end. The plan travels as a short text with the download's state, so a
// resume continues every piece where it stood.
class PiecePlan {
public:
    struct Piece {
        qint64 start = 0;
        qint64 end = 0; // one past the last byte
        qint64 done = 0; // bytes from start on the disk

        qint64 size() const { return end - start; }
        qint64 next() const { return start + done; }
        qint64 left() const { return end - next(); }
        bool isDone() const { return done >= size(); }
        bool operator==(const Piece &) const = default;
    };

    // Pieces smaller than this are not worth a connection of their own.
    static constexpr qint64 kSmallestPiece = 256 * 1024;
    // Nor is a part of a running piece smaller than this worth taking over.
    static constexpr qint64 kSmallestShare = 64 * 1024;
    // A holder this many times slower than the taker gives up all it has left: its share
    // would be a fifth at most, and a trickle's pace is the least sure figure there is (a
    // server that paces by whole seconds sends its last bytes a second late).
    static constexpr double kFarSlower = 4;

    // A running piece and the pace of the connection that holds it.
    struct Holder {
        int piece = -1;
        double rate = 0; // bytes a second so far; 0 while not known
    };

    PiecePlan() = default;
    // size bytes in count pieces of nearly equal size (the first ones a byte longer), fewer
    // when the pieces would be smaller than kSmallestPiece; one at least.
    static PiecePlan split(qint64 size, int count);
    // The plan a text from toText() describes; none when it is no such text or its pieces
    // do not tile a file.
    static std::optional<PiecePlan> fromText(const QString &text);
    // "start-end:done" for each piece in the order of the file, separated by commas; pieces
    // done side by side as one, so the text stays short however often pieces were cut.
    QString toText() const;

    const std::vector<Piece> &pieces() const { return m_pieces; }
    int count() const { return int(m_pieces.size()); }
    const Piece &piece(int index) const { return m_pieces[size_t(index)]; }
    qint64 size() const;
    qint64 doneBytes() const;
    bool isDone() const;
    // The bytes from the file's first on that are all done.
    qint64 donePrefix() const;

    // The piece's bytes done so far; never beyond its end.
    void setDone(int index, qint64 done);
    // Cuts off the far part of the held piece that would end last at its holder's pace and
    // makes it a piece of its own, for a connection that has none: as much as that one
    // fetches at takerPace (bytes a second) while the holder fetches the rest, so that both
    // end together; half while the paces are not known, and a holder of unknown pace is
    // taken to keep takerPace. Its index, or none when that piece ends within soonEnough
    // seconds anyway (a new connection would not gain its cost back) or the part would be
    // smaller than kSmallestShare. A holder kFarSlower times slower than takerPace or more
    // keeps only what it has done (its piece is then done), whatever is left; what it gives
    // up is cut into up to spreadOver pieces of kSmallestPiece or more, so that as many
    // connections may take part in it at once (the first is returned, the others are
    // free). Every index stays what it was: new pieces come last.
    std::optional<int> shareSlowest(
        const std::vector<Holder> &holders, double takerPace, double soonEnough, int spreadOver = 1);
    // The index of the piece that is not done and that no connection holds, by the pieces
    // held, first in the file; none when every undone one is held.
    std::optional<int> firstFree(const std::vector<int> &held) const;
    // Cuts the piece at offset (from its next byte up to its end): the part from offset on
    // becomes a piece of its own, with nothing done, and its index is returned; none when
    // offset is not inside the part left, or would leave the piece empty. Every index stays
    // what it was: the new piece comes last.
    std::optional<int> cut(int index, qint64 offset);

private:
    // The pieces' indices in the order of the file.
    std::vector<int> inFileOrder() const;

    std::vector<Piece> m_pieces; // in the order they were made
};
