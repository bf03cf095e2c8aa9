#include "frmExist.h"

#include "Skin.h"
#include "SkinColour.h"
#include "screen/Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

using platform::screen::twips;

frmExist::frmExist(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_cmdOverwrite(new QPushButton(QStringLiteral("&Overwrite"), this))
    , m_cmdResume(new QPushButton(QStringLiteral("&Resume"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmExist"));
    setWindowTitle(QStringLiteral("File Exists!"));
    setModal(true);
    setFixedSize(twips(5796), twips(1584));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setGeometry(twips(120), twips(120), 32, 32);

    auto *label = new QLabel(QStringLiteral("File Already Exists What Would You Like To Do?"), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(9);
    label->setFont(tahoma);
    label->setGeometry(twips(840), twips(120), twips(4800), twips(480));

    const int buttonTop = twips(840);
    int left = twips(960);
    for (QPushButton *button : {m_cmdOverwrite, m_cmdResume, m_cmdCancel}) {
        button->setGeometry(left, buttonTop, twips(1215), twips(375));
        button->setAutoDefault(false);
        left += twips(1215 + 360);
    }
    m_cmdOverwrite->setObjectName(QStringLiteral("cmdOverwrite"));
    m_cmdResume->setObjectName(QStringLiteral("cmdResume"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    // Load: the colours, then the skin.
    SetBackColour(*this, SkinColour());
    ColourControls(*this, {QStringLiteral("cmdOverwrite"), QStringLiteral("cmdResume"), QStringLiteral("cmdCancel"),
                           QStringLiteral("Label1")});
    m_skin.setScheme(2);
    Skin(*this, m_skin);

    connect(m_cmdOverwrite, &QPushButton::clicked, this, [this] { answer(DownloadPrompts::Overwrite); });
    connect(m_cmdResume, &QPushButton::clicked, this, [this] { answer(DownloadPrompts::Resume); });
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
    eResumeFile = DownloadPrompts::Cancel;
    QDialog::reject();
}

DownloadPrompts::ExistChoice frmExist::ask()
{
    // A dialog that somehow closes without an answer counts as Cancel as well.
    eResumeFile = DownloadPrompts::Cancel;
    exec();
    return eResumeFile;
}
