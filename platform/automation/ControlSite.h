#pragma once

#include "TypeLibrary.h"
#include "Variant.h"

#include <QHash>

#include <optional>

namespace platform::automation {

// The container's side of a control: its ambient properties. UserMode (DISPID -709) is
// True when the container runs (run mode) and False in a design environment.
class ControlSite {
public:
    virtual ~ControlSite() = default;
    // The value of an ambient property, or nullopt when the container does not offer it.
    virtual std::optional<Variant> ambientProperty(DispId id) const = 0;
};

// A site that answers from a table; hosts and tests set what they offer.
class SimpleControlSite : public ControlSite {
public:
    explicit SimpleControlSite(bool userMode = true);
    void setAmbientProperty(DispId id, const Variant &value);
    std::optional<Variant> ambientProperty(DispId id) const override;

private:
    QHash<DispId, Variant> m_ambients;
};

} // namespace platform::automation
