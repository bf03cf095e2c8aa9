#pragma once

#include <QChar>

// The settings window's rules for its controls, without its widgets.
namespace options {

// The key filter of the number boxes: a typed character passes when it is a digit,
// backspace (8) or Enter (13); any other typed character is discarded.
bool KeyPasses(QChar typed);

enum class BoxColour {
    White, // plain white
    Window, // the system's colour for text boxes
    ButtonFace, // the system's colour for disabled boxes
};

struct ControlStates {
    bool rollbackEnabled;
    BoxColour rollbackColour;
    bool proxyBoxesEnabled; // address and port
    BoxColour proxyBoxesColour;
    bool ftpThroughProxyEnabled;
};

// The enabling rules: the rollback amount follows its check box, the proxy's address, port
// and "FTP Through HTTP Proxy" follow "Use HTTP Proxy".
ControlStates UpdateControlStates(bool rollbackChecked, bool proxyChecked);

} // namespace options
