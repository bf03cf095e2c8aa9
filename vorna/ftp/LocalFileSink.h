#pragma once

#include "file/ByteSink.h"
#include "file/TargetFile.h"

// Writes a download into a local file, one piece after the other from the start point
// on. The file is opened with the first bytes (so a download that fails before any data
// leaves no file behind) and held open to the end; an existing file is never shortened,
// except that a start point of 0 starts it over. Every write is checked, and a failure
// keeps the system's reason ("No space left on device").
class LocalFileSink : public platform::file::ByteSink {
public:
    LocalFileSink(const QString &path, qint64 startPoint);

    bool take(QByteArrayView bytes) override;
    QString errorString() const override { return m_error; }
    // Ends a transfer that succeeded: creates the file when no byte came (an empty remote
    // file) and closes it, checking the close.
    bool finish();

private:
    bool open();
    bool fail();

    platform::file::TargetFile m_file;
    QString m_path;
    qint64 m_startPoint;
    qint64 m_offset;
    QString m_error;
};
