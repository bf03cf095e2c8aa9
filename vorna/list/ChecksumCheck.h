#pragma once

#include "ChecksumText.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>

class QThread;

// "Verify Checksum…" of a finished download, without a window: the sum the user gives
// (pasted, or a sums file that names the file) checked against the file on a thread of its
// own, so a large file never holds up the window, and a cancel ends it at the next piece.
class ChecksumCheck : public QObject {
    Q_OBJECT

public:
    explicit ChecksumCheck(QObject *parent = nullptr);
    // Cancels a check that runs and waits for its thread.
    ~ChecksumCheck() override;

    // The sum for the file at filePath: read from the pasted text when there is any, else
    // from the sums file at sumsPath (".sha256", "SHA256SUMS") by the file's name. No
    // value, and *why set, when neither gives one.
    static std::optional<Checksum> sumGiven(
        const QString &pasted, const QString &sumsPath, const QString &filePath, QString *why);

    // Reads the file at path and compares it with expected; finished() tells. One check at
    // a time: false while another runs.
    bool start(const QString &path, const Checksum &expected);
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }

signals:
    void finished(const checksumtext::Verdict &verdict);

private:
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancelled { false };
    checksumtext::Verdict m_verdict; // written by the thread, read once it has ended
};
