/*
 * Each call blocks at least 1 ms before events run.
 */
#include "DoEvents2.h"

#include <QCoreApplication>
#include <QThread>

void DoEvents2()
{
    QThread::msleep(1);
    QCoreApplication::processEvents();
}
