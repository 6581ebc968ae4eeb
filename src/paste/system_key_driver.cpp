#include "paste/system_key_driver.h"

#include "platform/accessibility.h"
#include "platform/key_poster.h"

namespace quendle {

SystemKeyDriver::SystemKeyDriver(KeyPoster& keys, Accessibility& accessibility)
    : keys_(keys)
    , accessibility_(accessibility)
{
}

void SystemKeyDriver::selectAll()
{
    keys_.postKey(Key::a, true);
}

void SystemKeyDriver::paste()
{
    keys_.postKey(Key::v, true);
}

void SystemKeyDriver::nextField()
{
    keys_.postKey(Key::tab, false);
}

bool SystemKeyDriver::setFocusedValue(std::string_view text)
{
    const auto focused = accessibility_.focusedElement();
    if (!focused || (focused->role != "AXTextArea" && focused->role != "AXTextField"))
        return false;
    return accessibility_.setFocusedValue(text);
}

}  // namespace quendle
