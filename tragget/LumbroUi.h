#pragma once

#include <memory>

class QObject;
class QWidget;

namespace platform::automation {
class Unknown;
}

namespace tragget {

// What the control shows on a screen: its window, its about box and its property pages.
// They need Qt Widgets and Gui, which a host that only fetches (vorna-get's redirect
// step) would otherwise map for nothing, so libtragget.so finds them in a library of its
// own, loaded on first need; the control linked in-process uses them directly.
class LumbroUi {
public:
    virtual ~LumbroUi() = default;

    // The control's window, without a parent.
    virtual QWidget *newView() = 0;
    // A window of newView() as the object whose life the control watches.
    virtual QObject *objectOf(QWidget *view) = 0;
    // Shows the about box modally over owner (may be null) and returns when it closes.
    virtual void showAbout(QWidget *owner) = 0;
    virtual std::shared_ptr<platform::automation::Unknown> newGeneralPage() = 0;
    virtual std::shared_ptr<platform::automation::Unknown> newOptionsPage() = 0;
};

// The screen parts; throws AutomationError (CannotCreateObject) when they cannot be loaded.
LumbroUi &lumbroUi();

} // namespace tragget
