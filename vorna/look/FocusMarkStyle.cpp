/*
 * Wraps a base style and draws a solid focus ring. The ring replaces the base's focus rectangle
 * and is laid over focused push buttons, tool buttons and line edits after the base has drawn
 * them. drawMark sets the colour and width from markColour and kMarkWidth. It skips any rectangle
 * too small to hold the ring.
 */
#include "FocusMarkStyle.h"

#include <QPainter>
#include <QStyleOption>

namespace {

void drawMark(QPainter *painter, const QRect &place)
{
    // With kMarkWidth 2, place needs at least 4 pixels each way; a 3 by 10 rectangle gets no ring.
    if (place.width() < 2 * FocusMarkStyle::kMarkWidth || place.height() < 2 * FocusMarkStyle::kMarkWidth)
        return;
    painter->save();
    // No smoothing, so the ring is made of whole pixels with no blended edge.
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(FocusMarkStyle::markColour(), FocusMarkStyle::kMarkWidth);
    // Mitred joins keep the corners square.
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The pen straddles the line: half a pen inwards keeps the whole ring inside place.
    const int half = FocusMarkStyle::kMarkWidth / 2;
    painter->drawRect(place.adjusted(half, half, -half, -half));
    painter->restore();
}

bool hasFocus(const QStyleOption *option)
{
    // A null option counts as unfocused.
    return option && (option->state & QStyle::State_HasFocus);
}

} // namespace

FocusMarkStyle::FocusMarkStyle() = default;

FocusMarkStyle::FocusMarkStyle(QStyle *base)
    : QProxyStyle(base)
{
}

QColor FocusMarkStyle::markColour()
{
    // The skin's deepest blue, darker still: it stands out on the light blue and on white.
    return QColor(0, 40, 150);
}

void FocusMarkStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // The base style's own focus rectangle is never drawn; the ring takes its place.
    if (element == PE_FrameFocusRect) {
        drawMark(painter, option->rect);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // The ring is drawn after the base, so it lies over the panel or frame.
    if ((element == PE_PanelLineEdit || element == PE_FrameLineEdit) && hasFocus(option))
        drawMark(painter, option->rect);
}

void FocusMarkStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if ((element == CE_PushButton || element == CE_PushButtonBevel) && hasFocus(option))
        drawMark(painter, option->rect);
}

void FocusMarkStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton && hasFocus(option))
        drawMark(painter, option->rect);
}
