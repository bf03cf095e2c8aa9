/*
 * Returns the snapshot's elements in order by advancing a position; once past the end, next()
 * returns nullopt until reset().
 */
#include "EnumVariant.h"

namespace platform::automation {

ListEnumerator::ListEnumerator(QList<Variant> elements)
    : m_elements(std::move(elements))
{
}

std::optional<Variant> ListEnumerator::next()
{
    if (m_position >= m_elements.size())
        return std::nullopt;
    return m_elements[m_position++];
}

} // namespace platform::automation
