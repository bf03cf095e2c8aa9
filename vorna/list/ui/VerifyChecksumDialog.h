#pragma once

#include "Checksum.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// "Verify Checksum…": the sum a finished file should have, pasted or read from a sums file
// (".sha256", "SHA256SUMS") that names the file. OK takes it only when it reads as a sum for
// the file; what is wrong is said in the dialog, which stays open with what was given.
class VerifyChecksumDialog : public QDialog {
    Q_OBJECT

public:
    VerifyChecksumDialog(QWidget *owner, const QString &filePath);

    void setPasted(const QString &text);
    void setSumsFile(const QString &path);
    // The sum, once OK has taken it.
    const Checksum &sum() const { return m_sum; }
    QString problem() const;

    void accept() override;

private:
    void chooseSumsFile();

    QString m_filePath;
    QLineEdit *m_pasted;
    QLineEdit *m_sumsFile;
    QLabel *m_problem;
    Checksum m_sum;
};
