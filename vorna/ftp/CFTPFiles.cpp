/*
 * Stores listing entries in a QList addressed by 1-based position; index() turns a position into a
 * list index or throws.
 */
#include "CFTPFiles.h"

#include <stdexcept>

CFTPFile &CFTPFiles::Add(const CFTPFile &oFtpFile, const QVariant &)
{
    m_entries.append(oFtpFile);
    // The reference points into the list, so a later Add or Remove may invalidate it.
    return m_entries.last();
}

qsizetype CFTPFiles::index(qint32 position) const
{
    if (position < 1 || position > m_entries.size())
        throw std::out_of_range("CFTPFiles: no entry at position " + std::to_string(position));
    // Position 3 maps to index 2; positions 0 and Count + 1 throw.
    return position - 1;
}

const CFTPFile &CFTPFiles::Item(qint32 vntIndexKey) const
{
    return m_entries.at(index(vntIndexKey));
}

void CFTPFiles::Remove(qint32 vntIndexKey)
{
    m_entries.removeAt(index(vntIndexKey));
}
