#pragma once

#include <QString>
#include <QTemporaryFile>

// Behind "-o -": the transfer writes a temporary file as it writes any target (checked,
// verified, in place), and what of it has been written goes on to standard output as it
// arrives, so vorna-get can stand in a pipe. The file goes when the run ends.
class StandardOutputCopy {
public:
    StandardOutputCopy();

    // The temporary file could be made; errorText() says why not.
    bool isValid() const { return m_valid; }
    QString path() const { return m_file.fileName(); }

    // Copies what the file holds beyond what was copied before. False once standard
    // output takes no more (the reader of the pipe went away); errorText() says why.
    bool copyNew();
    QString errorText() const { return m_error; }

private:
    QTemporaryFile m_file;
    qint64 m_copied = 0;
    bool m_valid = false;
    QString m_error;
};
