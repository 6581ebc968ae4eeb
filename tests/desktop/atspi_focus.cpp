// Prints a line "role|name" each time an element anywhere on the desktop
// gains the keyboard focus, as assistive technologies are told, so that a
// desktop test can wait until the focus is where it means to type. It only
// listens: walking a web page's tree while the page changes would load the
// web process with queries a real user's session never makes.
#include <cstdio>
#include <string>

#include <atspi/atspi.h>

namespace {

std::string text(gchar* owned)
{
    std::string result = owned ? owned : "";
    g_free(owned);
    return result;
}

void focusChanged(AtspiEvent* event, void*)
{
    if (event->detail1 == 1 && event->source) {
        const auto role = text(atspi_accessible_get_role_name(event->source, nullptr));
        const auto name = text(atspi_accessible_get_name(event->source, nullptr));
        std::printf("%s|%s\n", role.c_str(), name.c_str());
        std::fflush(stdout);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

}  // namespace

int main()
{
    if (atspi_init() < 0)
        return 1;
    AtspiEventListener* listener = atspi_event_listener_new(focusChanged, nullptr, nullptr);
    if (!atspi_event_listener_register(listener, "object:state-changed:focused", nullptr))
        return 1;
    std::printf("listening\n");
    std::fflush(stdout);
    atspi_event_main();
    return 0;
}
