#pragma once

#include <QPixmap>

namespace tragget {

// The pictures of the control, its pages and its about box, drawn rather than shipped so
// that the library carries no resource files.
QPixmap controlPicture(const QSize &size); // Image1: a page with a downward arrow
QPixmap mailPicture(const QSize &size); // imgMail: an envelope
QPixmap bannerPicture(const QSize &size); // Image2 of the about box

} // namespace tragget
