/*
 * Hands a document or address to the desktop's default handler.
 */
#include "OpenInShell.h"

#include <QDesktopServices>
#include <QUrl>

namespace tragget {

void OpenInShell(QWidget *, const QString &document)
{
    QDesktopServices::openUrl(QUrl(document));
}

} // namespace tragget
