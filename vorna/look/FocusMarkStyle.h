#pragma once

#include <QColor>
#include <QProxyStyle>

// The program's style: the desktop's own, with a focus mark that shows at a glance which
// control the keyboard acts on (a solid ring in a strong colour instead of a faint dotted
// line), on buttons, toolbar buttons, check boxes and text boxes alike.
class FocusMarkStyle : public QProxyStyle {
    Q_OBJECT

public:
    FocusMarkStyle();
    explicit FocusMarkStyle(QStyle *base);

    static QColor markColour();
    static constexpr int kMarkWidth = 2;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};
