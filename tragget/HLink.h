#pragma once

#include <automation/Dispatcher.h>

namespace tragget {

// One hyperlink found in a page: its file name and address. A plain holder.
class HLink : public platform::automation::DispatchObject {
public:
    HLink();
    QString HLinkFilename() const { return m_filename; }
    void setHLinkFilename(const QString &name) { m_filename = name; }
    QString HLinkURL() const { return m_url; }
    void setHLinkURL(const QString &url) { m_url = url; }
    QStringList unboundMembers() const { return dispatcher().unboundMembers(); }

private:
    // One table for every entry: a page yields entries by the hundred thousand.
    static const platform::automation::Dispatcher &members();

    QString m_filename;
    QString m_url;
};

} // namespace tragget
