/*
 * Makes text safe to print: CRLF becomes LF, and every C0 control except newline and tab, plus DEL
 * and the C1 controls, becomes U+FFFD.
 */
#include "TerminalText.h"

QByteArray terminalText(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar &c : shown) {
        const char16_t code = c.unicode();
        if ((code < 0x20 && code != u'\n' && code != u'\t') || (code >= 0x7f && code <= 0x9f))
            c = QChar::ReplacementCharacter;
    }
    return shown.toLocal8Bit();
}
