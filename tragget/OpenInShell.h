#pragma once

#include <QString>

class QWidget;

namespace tragget {

// Asks the desktop to open a document or address with its default handler; the result
// is not looked at.
void OpenInShell(QWidget *owner, const QString &document);

// The address behind the General page's mail link.
inline const QString kAuthorMail = QStringLiteral("tragget@example.com");

} // namespace tragget
