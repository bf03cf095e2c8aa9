#pragma once

#include "automation/PropertyNotify.h"

#include <QList>

// A container's property-change sink that records every notification and every request
// to edit, and allows or refuses the edits as the test says.
class PropertyChangeRecorder : public platform::automation::PropertyNotifySink {
public:
    void onChanged(platform::automation::DispId id) override { changed << id; }
    bool onRequestEdit(platform::automation::DispId id) override
    {
        requested << id;
        return allowEdits;
    }

    QList<platform::automation::DispId> changed;
    QList<platform::automation::DispId> requested;
    bool allowEdits = true;
};
