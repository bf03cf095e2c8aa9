#pragma once

#include <QColor>
#include <QFont>

namespace platform::skin {

// The colours and fonts a frame draws its caption with.
struct SkinStyle {
    QColor captionText = Qt::white; // the active window's title
    QColor inactiveCaptionText = Qt::black; // the inactive window's title
    QColor outline = Qt::black; // the line between the caption and the window's contents
    QColor buttonHighlight = Qt::white; // the ring round the caption button under the mouse
    QColor textShadow = Qt::black; // the shadow under the title
    QFont captionFont; // titles of ordinary windows
    QFont toolCaptionFont; // titles of tool windows
    // 1: the title follows the caption's left end; 2: the title stands in the caption's middle.
    int scheme = 1;
};

} // namespace platform::skin
