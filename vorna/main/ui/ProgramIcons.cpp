/*
 * Maps toolbar keys to the current style's standard icons, through a table built once on the first
 * call and looked up again on each call.
 */
#include "ProgramIcons.h"

#include <QApplication>
#include <QStyle>

QIcon ToolbarIcon(const QString &key)
{
    static const QMap<QString, QStyle::StandardPixmap> pictures = {
        { QStringLiteral("Run"), QStyle::SP_MediaSeekForward },
        { QStringLiteral("Download"), QStyle::SP_ArrowDown },
        { QStringLiteral("Pause"), QStyle::SP_MediaPause },
        { QStringLiteral("Resume"), QStyle::SP_MediaPlay },
        { QStringLiteral("Stop"), QStyle::SP_MediaStop },
        { QStringLiteral("Find"), QStyle::SP_FileDialogContentsView },
        { QStringLiteral("About"), QStyle::SP_MessageBoxInformation },
        { QStringLiteral("Settings"), QStyle::SP_FileDialogDetailedView },
        { QStringLiteral("Downloads"), QStyle::SP_FileDialogListView },
        { QStringLiteral("Contact"), QStyle::SP_DirHomeIcon },
        { QStringLiteral("Help"), QStyle::SP_DialogHelpButton },
    };
    // The icon is fetched from the application's style at each call, so a change of style shows on
    // the next lookup; a key not in the table asks for SP_CustomBase rather than any listed
    // picture.
    return QApplication::style()->standardIcon(pictures.value(key, QStyle::SP_CustomBase));
}
