#pragma once

#include <automation/Dispatcher.h>

namespace tragget {

// One image found in a page: its address (the default member) and file name. A plain
// holder: setters store the value unchanged.
class URLImage : public platform::automation::DispatchObject {
public:
    URLImage();
    QString ImageName() const { return m_imageName; }
    void setImageName(const QString &name) { m_imageName = name; }
    QString ImageURL() const { return m_imageURL; }
    void setImageURL(const QString &url) { m_imageURL = url; }
    QStringList unboundMembers() const { return dispatcher().unboundMembers(); }

private:
    // One table for every entry: a page yields entries by the hundred thousand.
    static const platform::automation::Dispatcher &members();

    QString m_imageName;
    QString m_imageURL;
};

} // namespace tragget
