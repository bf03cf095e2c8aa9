#pragma once

#include <QByteArray>
#include <QString>

// text as vorna-get prints it: line breaks as "\n", and every other control character (an
// escape sequence's start, a carriage return that would overwrite a line, a bell)
// replaced, so that nothing a server sent can steer the terminal. Tabs stay.
QByteArray terminalText(const QString &text);
