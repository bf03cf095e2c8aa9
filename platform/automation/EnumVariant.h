#pragma once

#include "Unknown.h"
#include "Variant.h"

#include <QList>

#include <optional>

namespace platform::automation {

// An enumerator over a collection, as a NewEnum member (DISPID -4) returns it inside an
// object Variant, so that a host can walk the collection with for-each.
class EnumVariant : public Unknown {
public:
    // The next element, or nullopt at the end.
    virtual std::optional<Variant> next() = 0;
    virtual void reset() = 0;
};

// An enumerator over a snapshot of the elements taken when it was made, so that a
// collection changed during the walk does not disturb it.
class ListEnumerator : public EnumVariant {
public:
    explicit ListEnumerator(QList<Variant> elements);
    std::optional<Variant> next() override;
    void reset() override { m_position = 0; }

private:
    QList<Variant> m_elements;
    qsizetype m_position = 0;
};

} // namespace platform::automation
