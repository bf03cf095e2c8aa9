/*
 * Implements LumbroUi with the screen classes linked into this library: screenUi() returns one
 * static ScreenUi, built on first call, which makes a LumbroView, runs an AboutBox modally on the
 * stack and builds the General and Options pages. Each page is handed out as a shared Unknown that
 * owns the widget.
 */
#include "ScreenUi.h"

#include "AboutBox.h"
#include "GeneralPage.h"
#include "LumbroView.h"
#include "OptionsPage.h"

namespace tragget {

namespace {

// Pages are widgets that a frame may hold while events are still on their way to them.
template <typename Page> std::shared_ptr<platform::automation::Unknown> makePage()
{
    Page *page = new Page;
    return std::shared_ptr<platform::automation::Unknown>(
        static_cast<platform::automation::PropertyPage *>(page), [page](platform::automation::Unknown *) {
            // The deleter ignores the Unknown pointer it receives and works on the widget captured
            // at creation, detaching it and deferring its deletion until the event loop reaches
            // it.
            page->setParent(nullptr);
            page->deleteLater();
        });
}

class ScreenUi final : public LumbroUi {
public:
    QWidget *newView() override { return new LumbroView; }
    QObject *objectOf(QWidget *view) override { return view; }
    void showAbout(QWidget *owner) override
    {
        AboutBox box(owner);
        box.exec();
    }
    std::shared_ptr<platform::automation::Unknown> newGeneralPage() override
    {
        return makePage<GeneralPage>();
    }
    std::shared_ptr<platform::automation::Unknown> newOptionsPage() override
    {
        return makePage<OptionsPage>();
    }
};

} // namespace

LumbroUi &screenUi()
{
    static ScreenUi ui;
    return ui;
}

} // namespace tragget
