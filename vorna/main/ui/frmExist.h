#pragma once

#include "DownloadPrompts.h"
#include "skin/SkinFrame.h"

#include <QDialog>

class QPushButton;

// "File Exists!": asks whether an existing target file is overwritten, resumed or left
// alone. eResumeFile keeps the last answer; closing the dialog any other way (close
// box, Escape) answers Cancel, so a file is never written over without a choice.
class frmExist : public QDialog {
    Q_OBJECT

public:
    explicit frmExist(QWidget *owner = nullptr);

    DownloadPrompts::ExistChoice eResumeFile = DownloadPrompts::Cancel;

    // Shows the dialog modally and returns the answer.
    DownloadPrompts::ExistChoice ask();

    QPushButton *cmdOverwrite() const { return m_cmdOverwrite; }
    QPushButton *cmdResume() const { return m_cmdResume; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

public slots:
    void reject() override;

private:
    void answer(DownloadPrompts::ExistChoice choice);

    QPushButton *m_cmdOverwrite;
    QPushButton *m_cmdResume;
    QPushButton *m_cmdCancel;
    platform::skin::SkinFrame m_skin;
};
