#pragma once

#include "CFTPFile.h"

#include <QList>
#include <QVariant>

// The entries of a listing in order. Positions start at 1; entries are found by position
// only (Add's key is accepted for callers that pass one, and not used).
class CFTPFiles {
public:
    using const_iterator = QList<CFTPFile>::const_iterator;

    CFTPFile &Add(const CFTPFile &oFtpFile, const QVariant &vKey = {});
    // Throws std::out_of_range for a position outside 1..Count.
    const CFTPFile &Item(qint32 vntIndexKey) const;
    qint32 Count() const { return qint32(m_entries.size()); }
    void Remove(qint32 vntIndexKey);

    // Iteration in order, so callers can walk the collection directly.
    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }

private:
    qsizetype index(qint32 position) const;

    QList<CFTPFile> m_entries;
};
