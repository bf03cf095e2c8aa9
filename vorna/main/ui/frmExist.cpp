/*
 * Builds the fixed-size File Exists dialog from twip positions: a question icon, a heading, a
 * details label and four choice buttons, then colours and skins it. setFile fills the details from
 * the local file and the server's size. ask() runs the dialog modally and returns the choice a
 * button stored in eResumeFile, Cancel when it was closed or left with Escape.
 */
#include "frmExist.h"

#include "Skin.h"
#include "SkinColour.h"
#include "screen/Twips.h"

#include "TextFormats.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>

using platform::screen::twips;

frmExist::frmExist(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_cmdOverwrite(new QPushButton(QStringLiteral("&Overwrite"), this))
    , m_cmdResume(new QPushButton(QStringLiteral("&Resume"), this))
    , m_cmdNewName(new QPushButton(QStringLiteral("&New Name"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
    , m_lblDetails(new QLabel(this))
{
    setObjectName(QStringLiteral("frmExist"));
    setWindowTitle(QStringLiteral("File Exists!"));
    setModal(true);
    // Fifteen twips make a pixel: 6780 by 2604 twips is 452 by 174 pixels.
    setFixedSize(twips(6780), twips(2604));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    // twips(120) is 8 pixels; the box is 32 by 32 to match the pixmap.
    icon->setGeometry(twips(120), twips(120), 32, 32);

    auto *label = new QLabel(QStringLiteral("File Already Exists What Would You Like To Do?"), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(9);
    label->setFont(tahoma);
    label->setGeometry(twips(840), twips(120), twips(5760), twips(300));

    // Which file, and what is known of both sides, so the choice is an informed one.
    m_lblDetails->setObjectName(QStringLiteral("lblDetails"));
    m_lblDetails->setTextFormat(Qt::PlainText);
    m_lblDetails->setWordWrap(true);
    // The label starts at 56 pixels and is 384 wide and 80 high, so the lines of the details wrap
    // within it.
    m_lblDetails->setGeometry(twips(840), twips(480), twips(5760), twips(1200));

    const int buttonTop = twips(1860);
    int left = twips(480);
    // The buttons run left to right, each 81 by 25 pixels at top 124, starting at 32 and stepping
    // 97: 32, 129, 226, 323, so the last ends at 404, inside the width of 452.
    for (QPushButton *button : { m_cmdOverwrite, m_cmdResume, m_cmdNewName, m_cmdCancel }) {
        button->setGeometry(left, buttonTop, twips(1215), twips(375));
        // With auto-default off, no button turns into the default when it takes focus.
        button->setAutoDefault(false);
        left += twips(1215 + 240);
    }
    m_cmdNewName->setToolTip(QStringLiteral("Save beside it under a new name, as \"name (1).ext\""));
    m_cmdOverwrite->setObjectName(QStringLiteral("cmdOverwrite"));
    m_cmdResume->setObjectName(QStringLiteral("cmdResume"));
    m_cmdNewName->setObjectName(QStringLiteral("cmdNewName"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    // Load: the colours, then the skin.
    SetBackColour(*this, SkinColour());
    // ColourControls finds the controls by the object names given above, so those names must be
    // set before this call.
    ColourControls(*this,
        { QStringLiteral("cmdOverwrite"), QStringLiteral("cmdResume"), QStringLiteral("cmdNewName"),
            QStringLiteral("cmdCancel"), QStringLiteral("Label1"), QStringLiteral("lblDetails") });
    m_skin.setScheme(2);
    Skin(*this, m_skin);

    // Each button records its own choice through answer().
    connect(m_cmdOverwrite, &QPushButton::clicked, this, [this] { answer(DownloadPrompts::Overwrite); });
    connect(m_cmdResume, &QPushButton::clicked, this, [this] { answer(DownloadPrompts::Resume); });
    connect(m_cmdNewName, &QPushButton::clicked, this, [this] { answer(DownloadPrompts::NewName); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { answer(DownloadPrompts::Cancel); });
}

void frmExist::answer(DownloadPrompts::ExistChoice choice)
{
    eResumeFile = choice;
    // The dialog is hidden, not ended, so it keeps eResumeFile between uses.
    done(choice == DownloadPrompts::Cancel ? QDialog::Rejected : QDialog::Accepted);
}

void frmExist::reject()
{
    // The close button and Escape arrive here and count as Cancel.
    eResumeFile = DownloadPrompts::Cancel;
    QDialog::reject();
}

// A negative remoteSize means the server's size is unknown. The local size and time are read from
// the file at call time; a path with no file gives QFileInfo's size 0 and an invalid time.
QString frmExist::DetailsText(const QString &path, qint64 remoteSize)
{
    const QFileInfo info(path);
    const QString onServer = remoteSize >= 0 ? textformats::SizeText(remoteSize)
                                             : QStringLiteral("not known until the download starts");
    return QStringLiteral("%1\nIn %2\nThis file: %3, changed %4\nOn the server: %5")
        .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()),
            textformats::SizeText(info.size()), QLocale().toString(info.lastModified(), QLocale::ShortFormat),
            onServer);
}

void frmExist::setFile(const QString &path, qint64 remoteSize)
{
    m_lblDetails->setText(DetailsText(path, remoteSize));
    // The tooltip carries the full native path, which the wrapped label may cut off.
    m_lblDetails->setToolTip(QDir::toNativeSeparators(path));
}

DownloadPrompts::ExistChoice frmExist::ask()
{
    // A dialog that somehow closes without an answer counts as Cancel as well.
    eResumeFile = DownloadPrompts::Cancel;
    // The result of exec is not used; the choice is whatever answer() or reject() stored while the
    // dialog ran.
    exec();
    return eResumeFile;
}
