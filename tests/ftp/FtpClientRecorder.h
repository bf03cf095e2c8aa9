/*
 * Subscribes to a client connection's signals when constructed and appends each reported state,
 * reply text and progress figure to public fields in arrival order. The lambdas capture this with
 * no context object, so the recorder must outlive every emission from the client.
 */
#pragma once

#include "CFtpConnection.h"

#include <QList>
#include <QString>

// Records what a client reports through its events, in order.
struct FtpClientRecorder {
    explicit FtpClientRecorder(CFtpConnection &client)
    {
        QObject::connect(&client, &CFtpConnection::StateChanged, [this](qint32 state) { states << state; });
        QObject::connect(
            &client, &CFtpConnection::ReplyMessage, [this](const QString &text) { log += text; });
        QObject::connect(
            &client, &CFtpConnection::DownloadProgress, [this](qint64 bytes) { downloadProgress << bytes; });
        QObject::connect(
            &client, &CFtpConnection::UploadProgress, [this](qint64 bytes) { uploadProgress << bytes; });
        QObject::connect(&client, &CFtpConnection::TotalSizeFound, [this](qint64 size) { totalSize = size; });
    }

    QList<qint32> states;
    QString log;
    QList<qint64> downloadProgress;
    QList<qint64> uploadProgress;
    // Stays -1 until TotalSizeFound fires, and a later emission overwrites an earlier one.
    qint64 totalSize = -1;
};
