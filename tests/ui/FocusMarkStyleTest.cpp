// The focus mark: the focused control carries a solid ring in the mark colour; the others
// carry none.

#include "FocusMarkStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Counts every pixel whose red, green and blue equal the mark colour; alpha is masked off on both
// sides. A pixel of any other colour never counts.
int markPixels(const QImage &image)
{
    int count = 0;
    const QRgb mark = FocusMarkStyle::markColour().rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & RGB_MASK) == mark;
    return count;
}

} // namespace

TEST(FocusMarkStyle, TheFocusedControlCarriesASolidRing)
{
    // One style is shared by every case and declared before the loop, so it outlives each window
    // and control that uses it.
    FocusMarkStyle style;
    const struct {
        const char *kind;
        std::function<QWidget *()> make;
    } cases[] = {
        { "button", [] { return new QPushButton(QStringLiteral("Save")); } },
        { "check box", [] { return new QCheckBox(QStringLiteral("Use PASV Mode")); } },
        { "text box", [] { return new QLineEdit(QStringLiteral("ftp://host/file")); } },
        { "toolbar button",
            [] {
                auto *button = new QToolButton;
                button->setText(QStringLiteral("Run"));
                button->setAutoRaise(true);
                return button;
            } },
    };
    for (const auto &c : cases) {
        QWidget window;
        QWidget *control = c.make();
        control->setParent(&window);
        // Only the control under test gets the style. The other line edit keeps the default style
        // and serves just as somewhere else to put the focus.
        control->setStyle(&style);
        control->setFocusPolicy(Qt::StrongFocus);
        control->resize(120, 28);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        // The window is made active because focus is only given and drawn in an active window.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();

        other->setFocus();
        // grab paints the control alone, so the count covers only its own pixels, first while the
        // other line edit holds the focus.
        const int unfocused = markPixels(control->grab().toImage());
        control->setFocus();
        ASSERT_TRUE(control->hasFocus()) << c.kind;
        const int focused = markPixels(control->grab().toImage());
        EXPECT_EQ(unfocused, 0) << c.kind;
        // At least a ring two pixels wide along the short sides.
        EXPECT_GE(focused, 2 * 2 * 10) << c.kind;
    }
}
