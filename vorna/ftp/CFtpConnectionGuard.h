#pragma once

// The common error handling of the client's procedures; included by its source files only.

#include "CFtpConnection.h"
#include "FtpError.h"

// Sets Busy for the life of a public operation and clears it on every way out.
class CFtpConnection::BusyScope {
public:
    explicit BusyScope(CFtpConnection &client)
        : m_client(client)
    {
        m_client.m_busy = true;
    }
    ~BusyScope() { m_client.m_busy = false; }

private:
    CFtpConnection &m_client;
};

template <typename Result, typename Body>
Result CFtpConnection::guarded(const char *procedure, Result failed, Body body)
{
    try {
        return body();
    } catch (const platform::net::NumberedError &error) {
        settleError(procedure, error);
        return failed;
    }
}

// Marks the run of a handler of the data socket's events, so that a close issued inside
// it waits until the socket's own event has been handled.
class CFtpConnection::DataHandlerScope {
public:
    explicit DataHandlerScope(CFtpConnection &client)
        : m_client(client)
    {
        ++m_client.m_dataHandlerDepth;
    }
    ~DataHandlerScope()
    {
        if (--m_client.m_dataHandlerDepth == 0 && m_client.m_dataClosePending) {
            m_client.m_dataClosePending = false;
            m_client.data().Close();
        }
    }

private:
    CFtpConnection &m_client;
};
