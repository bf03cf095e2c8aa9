#pragma once

#include "skin/SkinFrame.h"

#include <QPixmap>
#include <QStringList>

class QWidget;

// The two bitmaps a skinned window hands its frame: the caption strip and the border strip.
struct SkinBitmaps {
    QPixmap caption;
    QPixmap border;

    // The program's own, drawn at build time.
    static SkinBitmaps program();
    // Bitmaps from files; a file that is missing or does not read gives a null picture.
    static SkinBitmaps fromFiles(const QString &captionPath, const QString &borderPath);
};

// Every skinned window's load calls this once, after creating its frame: the frame's colours
// and fonts, the bitmaps with their numbers, and then the window's background from the
// frame's base colour. Returns whether the frame took over the window's caption and border;
// when it could not (a bitmap missing or unreadable, a platform without frameless windows)
// the window keeps the system frame and its load goes on.
bool Skin(
    QWidget &window, platform::skin::SkinFrame &frame, const SkinBitmaps &bitmaps = SkinBitmaps::program());

// A dialog made on the spot (a message, a file dialog) wears the program's frame too, with
// or without a window manager; the frame lives and goes with the dialog.
bool SkinDialog(QWidget &dialog);

// A window's colour table: the named controls of the window get the skin colour as background.
void ColourControls(QWidget &window, const QStringList &names);
