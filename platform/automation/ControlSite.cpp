/*
 * Keeps ambients in a hash seeded with UserMode. setAmbientProperty replaces any earlier value for
 * the same DISPID, and a lookup of an id never set returns nullopt.
 */
#include "ControlSite.h"

namespace platform::automation {

SimpleControlSite::SimpleControlSite(bool userMode)
{
    m_ambients.insert(dispids::AmbientUserMode, Variant(userMode));
}

void SimpleControlSite::setAmbientProperty(DispId id, const Variant &value)
{
    m_ambients.insert(id, value);
}

std::optional<Variant> SimpleControlSite::ambientProperty(DispId id) const
{
    const auto found = m_ambients.constFind(id);
    if (found == m_ambients.cend())
        return std::nullopt;
    return found.value();
}

} // namespace platform::automation
