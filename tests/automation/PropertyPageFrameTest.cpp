/*
 * Tests PropertyPageFrame, the dialog that shows property pages as tabs for a selection of objects
 * and applies their edits. Each test builds a Fixture holding one TestWidget and one
 * TestWidgetPage. It then drives the page's text boxes and the frame's Apply, OK and Cancel
 * buttons, and checks the widget's properties, the page's changed flag, the enabled state of Apply
 * and the errors passed to the reporter.
 */
#include "TestWidget.h"
#include "TestWidgetPage.h"

#include "automation/AutomationError.h"
#include "automation/ui/PropertyPageFrame.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace platform::automation;

namespace {

struct Fixture {
    std::shared_ptr<TestWidget> widget = std::make_shared<TestWidget>();
    std::shared_ptr<TestWidgetPage> page = std::make_shared<TestWidgetPage>();
    QList<ErrorInfo> reported;
    std::unique_ptr<PropertyPageFrame> frame;

    Fixture()
    {
        widget->initNew();
        // Count is put before the frame is built, so the page must read 5 from the widget when it
        // fills its fields.
        widget->put(u"Count", Variant(std::int32_t(5)));
        frame = std::make_unique<PropertyPageFrame>("Widget Properties",
            QList<std::shared_ptr<PropertyPage>> { page }, QList<std::shared_ptr<Dispatch>> { widget });
        // Errors from a failed apply reach this reporter instead of escaping from click, and are
        // collected for the tests to inspect.
        frame->setErrorReporter([this](const ErrorInfo &error) { reported << error; });
    }
};

} // namespace

TEST(PropertyPageFrameTest, ShowsTheSelectionAndAppliesEdits)
{
    Fixture f;
    ASSERT_EQ(f.frame->tabs()->count(), 1);
    EXPECT_EQ(f.frame->tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(f.page->titleBox()->text(), QStringLiteral("untitled"));
    EXPECT_EQ(f.page->countBox()->text(), QStringLiteral("5"));
    EXPECT_FALSE(f.page->changed()) << "filling the fields is no edit";
    EXPECT_FALSE(f.frame->applyButton()->isEnabled());

    f.page->titleBox()->setText("Edited");
    EXPECT_TRUE(f.page->changed());
    EXPECT_TRUE(f.frame->applyButton()->isEnabled());
    f.frame->applyButton()->click();
    EXPECT_EQ(f.widget->get(u"Title"), Variant("Edited"));
    EXPECT_FALSE(f.page->changed());
    EXPECT_FALSE(f.frame->applyButton()->isEnabled());
    EXPECT_TRUE(f.reported.isEmpty());
}

TEST(PropertyPageFrameTest, AFailedApplyIsReportedAndKeepsThePageChanged)
{
    Fixture f;
    f.page->titleBox()->setText("Before the failure");
    // Count cannot take 12abc, so the apply fails with TypeMismatch. Title, set before the
    // failure, is not rolled back.
    f.page->countBox()->setText("12abc");
    f.frame->show();
    f.frame->okButton()->click();
    ASSERT_EQ(f.reported.size(), 1);
    EXPECT_EQ(f.reported[0].number, errors::TypeMismatch);
    EXPECT_TRUE(f.frame->isVisible()) << "OK closes only after a successful apply";
    EXPECT_TRUE(f.page->changed());
    EXPECT_EQ(f.widget->get(u"Title"), Variant("Before the failure"))
        << "properties set before the failure stay";
    EXPECT_EQ(f.widget->get(u"Count"), Variant(std::int32_t(5)));

    // 12.5 is accepted and stored in the 32-bit Count as 12. The apply succeeds, so OK closes the
    // frame as accepted.
    f.page->countBox()->setText("12.5");
    f.frame->okButton()->click();
    EXPECT_EQ(f.widget->get(u"Count"), Variant(std::int32_t(12)));
    EXPECT_FALSE(f.frame->isVisible());
    EXPECT_EQ(f.frame->result(), QDialog::Accepted);
}

TEST(PropertyPageFrameTest, CancelAppliesNothingAndThePageOutlivesTheFrame)
{
    Fixture f;
    f.frame->show();
    f.page->titleBox()->setText("Not applied");
    f.frame->cancelButton()->click();
    EXPECT_EQ(f.widget->get(u"Title"), Variant("untitled"));
    EXPECT_EQ(f.frame->result(), QDialog::Rejected);
    // Resetting the frame destroys its tabs. The page must survive that, keep the text typed
    // before Cancel, and be left without a parent.
    f.frame.reset();
    // The page belongs to its shared owner, not to the frame's tabs.
    EXPECT_EQ(f.page->titleBox()->text(), QStringLiteral("Not applied"));
    EXPECT_EQ(f.page->parentWidget(), nullptr);
}
