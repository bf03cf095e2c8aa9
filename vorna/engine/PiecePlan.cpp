/*
 * Keeps the pieces that tile a download, changing them only by clamping done counts and by cut,
 * which splits a piece and appends the far part so indices already given out stay valid. split
 * makes the first plan, toText and fromText carry it across a resume, and shareSlowest and
 * firstFree give work to idle connections. File order always comes from sorting starts, never from
 * indices.
 */
#include "PiecePlan.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

PiecePlan PiecePlan::split(qint64 size, int count)
{
    PiecePlan plan;
    // An empty or negative size yields a plan with no pieces.
    if (size <= 0)
        return plan;
    // Example: 1000000 bytes with 8 asked gives fitting 3, so three pieces: base 333333, remainder
    // 1, making 0-333334, 333334-666667 and 666667-1000000.
    const qint64 fitting = std::max<qint64>(1, size / kSmallestPiece);
    const qint64 pieces = std::clamp<qint64>(count, 1, fitting);
    const qint64 base = size / pieces;
    const qint64 longer = size % pieces; // the first ones take a byte each of the remainder
    qint64 start = 0;
    for (qint64 i = 0; i < pieces; ++i) {
        const qint64 length = base + (i < longer ? 1 : 0);
        plan.m_pieces.push_back({ start, start + length, 0 });
        start += length;
    }
    return plan;
}

std::optional<PiecePlan> PiecePlan::fromText(const QString &text)
{
    PiecePlan plan;
    qint64 expectedStart = 0;
    // An empty text splits into one empty item and fails the dash check, so it yields none; dash
    // <= 0 also refuses a start with a minus sign.
    for (const QString &item : text.split(QLatin1Char(','))) {
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        if (dash <= 0 || colon <= dash)
            return std::nullopt;
        bool okStart = false;
        bool okEnd = false;
        bool okDone = false;
        const Piece piece { item.left(dash).toLongLong(&okStart),
            item.mid(dash + 1, colon - dash - 1).toLongLong(&okEnd),
            item.mid(colon + 1).toLongLong(&okDone) };
        // Gaps, overlaps and counts beyond the piece would put bytes where none belong.
        if (!okStart || !okEnd || !okDone || piece.start != expectedStart || piece.end <= piece.start
            || piece.done < 0 || piece.done > piece.size())
            return std::nullopt;
        plan.m_pieces.push_back(piece);
        // The first piece must start at 0 and each later one where the last ended, so what is read
        // back tiles the file.
        expectedStart = piece.end;
    }
    return plan;
}

QString PiecePlan::toText() const
{
    std::vector<Piece> kept;
    for (const int index : inFileOrder()) {
        const Piece &piece = m_pieces[size_t(index)];
        // Only neighbours that are both done merge, and a merged piece is full, so its done is its
        // new size. Read back, such a text gives fewer pieces with new indices.
        if (!kept.empty() && kept.back().isDone() && piece.isDone()) {
            kept.back().end = piece.end;
            kept.back().done = kept.back().size();
        } else {
            kept.push_back(piece);
        }
    }
    QStringList items;
    for (const Piece &piece : kept)
        items << QStringLiteral("%1-%2:%3").arg(piece.start).arg(piece.end).arg(piece.done);
    return items.join(QLatin1Char(','));
}

qint64 PiecePlan::size() const
{
    // A piece cut off the end of the file comes last among the indices, not the one that ends it.
    qint64 end = 0;
    for (const Piece &piece : m_pieces)
        end = std::max(end, piece.end);
    return end;
}

qint64 PiecePlan::doneBytes() const
{
    return std::accumulate(
        m_pieces.begin(), m_pieces.end(), qint64(0), [](qint64 sum, const Piece &p) { return sum + p.done; });
}

bool PiecePlan::isDone() const
{
    return std::all_of(m_pieces.begin(), m_pieces.end(), [](const Piece &p) { return p.isDone(); });
}

qint64 PiecePlan::donePrefix() const
{
    qint64 prefix = 0;
    for (const int index : inFileOrder()) {
        const Piece &piece = m_pieces[size_t(index)];
        // Example: 0-100 done and 100-200 with 30 done gives 130; when every piece is done it
        // gives the file's end.
        prefix = piece.next();
        if (!piece.isDone())
            break;
    }
    return prefix;
}

void PiecePlan::setDone(int index, qint64 done)
{
    Piece &piece = m_pieces[size_t(index)];
    // A negative count becomes 0, and one beyond the end becomes the piece's size.
    piece.done = std::clamp<qint64>(done, 0, piece.size());
}

std::optional<int> PiecePlan::shareSlowest(
    const std::vector<Holder> &holders, double takerPace, double soonEnough, int spreadOver)
{
    const double meanPace = std::max(0.0, takerPace);
    const auto secondsLeft = [&](const Holder &holder) {
        // A holder of unknown pace is reckoned at the taker's; with no pace known at all its time
        // counts as 0.
        const double pace = holder.rate > 0 ? holder.rate : meanPace;
        return pace > 0 ? double(piece(holder.piece).left()) / pace : 0.0;
    };
    const Holder *slowest = nullptr;
    for (const Holder &holder : holders) {
        if (piece(holder.piece).isDone())
            continue;
        // While the taker's pace is unknown, times may all be 0, so the piece with more bytes left
        // also wins.
        if (!slowest || secondsLeft(holder) > secondsLeft(*slowest)
            || (meanPace == 0 && piece(holder.piece).left() > piece(slowest->piece).left()))
            slowest = &holder;
    }
    // soonEnough is weighed only when the taker's pace is known.
    if (!slowest || (meanPace > 0 && secondsLeft(*slowest) <= soonEnough))
        return std::nullopt;
    Piece &shared = m_pieces[size_t(slowest->piece)];
    // A trickle keeps what it has: waiting on its last bytes costs more than its share saves.
    if (slowest->rate > 0 && slowest->rate * kFarSlower <= meanPace && shared.done > 0) {
        const std::optional<int> given = cut(slowest->piece, shared.next());
        if (given) {
            // Cut from the far end, so the piece returned stays the first of them.
            const qint64 length = piece(*given).size();
            const qint64 parts
                = std::clamp<qint64>(spreadOver, 1, std::max<qint64>(1, length / kSmallestPiece));
            // Example: 1 MiB given with spreadOver 3 allows 4 by size, so 3 parts: cuts at two
            // thirds, then at one third, each inside the shrinking first piece.
            for (qint64 i = parts - 1; i > 0; --i)
                cut(*given, piece(*given).start + length * i / parts);
        }
        return given;
    }
    const double holderPace = slowest->rate > 0 ? slowest->rate : meanPace;
    // The near part stays with the connection already reading it; the taker gets the share
    // that makes both end together.
    const double takerShare = meanPace > 0 ? meanPace / (holderPace + meanPace) : 0.5;
    // Example: holder at 100 KB/s, taker at 300 KB/s, 800 KB left: share 0.75, 600 KB taken, and
    // both need 2 seconds.
    const qint64 taken = qint64(double(shared.left()) * takerShare);
    // Keeps the holder at least one byte of what it was reading.
    if (taken < kSmallestShare || shared.left() - taken < 1)
        return std::nullopt;
    return cut(slowest->piece, shared.end - taken);
}

std::optional<int> PiecePlan::cut(int index, qint64 offset)
{
    Piece &piece = m_pieces[size_t(index)];
    // offset equal to next() passes, leaving the held piece done as far as it went; the trickle
    // branch relies on this.
    if (offset < piece.next() || offset <= piece.start || offset >= piece.end)
        return std::nullopt;
    const Piece far { offset, piece.end, 0 };
    piece.end = offset;
    m_pieces.push_back(far); // piece may move with this
    return count() - 1;
}

std::vector<int> PiecePlan::inFileOrder() const
{
    std::vector<int> order(m_pieces.size());
    std::iota(order.begin(), order.end(), 0);
    // Starts are unique while the pieces tile the file, so this order is strict.
    std::sort(order.begin(), order.end(),
        [this](int a, int b) { return m_pieces[size_t(a)].start < m_pieces[size_t(b)].start; });
    return order;
}

std::optional<int> PiecePlan::firstFree(const std::vector<int> &held) const
{
    for (const int i : inFileOrder()) {
        if (!m_pieces[size_t(i)].isDone() && std::find(held.begin(), held.end(), i) == held.end())
            return i;
    }
    return std::nullopt;
}
