#pragma once

#include "DownloadPrompts.h"
#include "skin/SkinFrame.h"

#include <QDialog>

class QLabel;
class QPushButton;

// "File Exists!": asks whether an existing target file is overwritten, resumed, kept beside
// a new file under a free name, or left alone. eResumeFile keeps the last answer; closing the dialog any
// other way (close box, Escape) answers Cancel, so a file is never written over without a choice.
class frmExist : public QDialog {
    Q_OBJECT

public:
    explicit frmExist(QWidget *owner = nullptr);

    DownloadPrompts::ExistChoice eResumeFile = DownloadPrompts::Cancel;

    // Shows the dialog modally and returns the answer.
    DownloadPrompts::ExistChoice ask();
    // The name, folder, size and date of the file asked about, and its size on the server
    // where known (negative: not known).
    void setFile(const QString &path, qint64 remoteSize = -1);
    static QString DetailsText(const QString &path, qint64 remoteSize);

    QPushButton *cmdOverwrite() const { return m_cmdOverwrite; }
    QPushButton *cmdResume() const { return m_cmdResume; }
    QPushButton *cmdNewName() const { return m_cmdNewName; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QLabel *lblDetails() const { return m_lblDetails; }

public slots:
    void reject() override;

private:
    void answer(DownloadPrompts::ExistChoice choice);

    QPushButton *m_cmdOverwrite;
    QPushButton *m_cmdResume;
    QPushButton *m_cmdNewName;
    QPushButton *m_cmdCancel;
    QLabel *m_lblDetails;
    platform::skin::SkinFrame m_skin;
};
