#include "CTimeout.h"

#include <QTimerEvent>

namespace {
// 32 bits rather than 16: a 16-bit counter would wrap negative after nine silent hours
// and a wait would then never time out.
int s_ticks = 0;
} // namespace

CTimeout::CTimeout(QObject *parent)
    : QObject(parent)
{
}

CTimeout::~CTimeout()
{
    StopTimer();
}

void CTimeout::StartTimer()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    s_ticks = 0;
    m_timerId = startTimer(1000);
}

void CTimeout::StopTimer()
{
    s_ticks = 0;
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

bool CTimeout::Timeout()
{
    if (m_timeoutValue >= s_ticks)
        return false;
    StopTimer();
    return true;
}

void CTimeout::Reset()
{
    s_ticks = 0;
}

int CTimeout::ticks()
{
    return s_ticks;
}

void CTimeout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        ++s_ticks;
}
