/*
 * SkinBitmaps loads the caption and border pixmaps. Skin gives the frame its colours and fonts,
 * attaches it, and then colours the window. SkinDialog makes a frame for a dialog and skins it
 * with the program's bitmaps.
 */
#include "Skin.h"

#include "SkinColour.h"

#include <QWidget>

SkinBitmaps SkinBitmaps::program()
{
    return fromFiles(QStringLiteral(":/skin/caption.png"), QStringLiteral(":/skin/border.png"));
}

SkinBitmaps SkinBitmaps::fromFiles(const QString &captionPath, const QString &borderPath)
{
    return SkinBitmaps { QPixmap(captionPath), QPixmap(borderPath) };
}

bool Skin(QWidget &window, platform::skin::SkinFrame &frame, const SkinBitmaps &bitmaps)
{
    frame.setCaptionTextColour(Qt::white);
    frame.setInactiveCaptionTextColour(QColor(51, 51, 204));
    frame.setOutlineColour(Qt::black);
    frame.setButtonHighlightColour(Qt::white);
    frame.setTextShadowColour(Qt::black);
    frame.setBaseColour(SkinColour());
    frame.setCaptionFont(window.font());
    frame.setToolCaptionFont(window.font());
    const bool attached
        = frame.attach(window, bitmaps.caption, bitmaps.border, platform::skin::SkinNumbers {});
    // Runs whether or not attach succeeded, so a window left on the system frame still gets the
    // skin background.
    SetBackColour(window, frame.baseColour());
    return attached;
}

bool SkinDialog(QWidget &dialog)
{
    // Parented to the dialog, so Qt deletes the frame with it.
    auto *frame = new platform::skin::SkinFrame(&dialog);
    frame->setScheme(2);
    return Skin(dialog, *frame);
}

void ColourControls(QWidget &window, const QStringList &names)
{
    for (const QString &name : names) {
        // findChild searches all descendants and takes the first match; a name with no match is
        // skipped.
        if (auto *control = window.findChild<QWidget *>(name))
            SetBackColour(*control, SkinColour());
    }
}
