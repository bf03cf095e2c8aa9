/*
 * Holds the settings window's control rules as plain functions, with no widgets: a key filter for
 * number boxes, and the enabled state and colour of boxes that follow their check boxes.
 */
#include "OptionsRules.h"

namespace options {

bool KeyPasses(QChar typed)
{
    const char16_t code = typed.unicode();
    // Compares UTF-16 code units, so only ASCII digits pass, plus backspace and Enter.
    return (code >= u'0' && code <= u'9') || code == 8 || code == 13;
}

ControlStates UpdateControlStates(bool rollbackChecked, bool proxyChecked)
{
    ControlStates states {};
    states.rollbackEnabled = rollbackChecked;
    states.rollbackColour = rollbackChecked ? BoxColour::White : BoxColour::ButtonFace;
    states.proxyBoxesEnabled = proxyChecked;
    states.proxyBoxesColour = proxyChecked ? BoxColour::Window : BoxColour::ButtonFace;
    states.ftpThroughProxyEnabled = proxyChecked;
    return states;
}

} // namespace options
