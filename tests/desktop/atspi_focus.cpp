// Prints a line "role|name" each time an element anywhere on the desktop
// gains the keyboard focus, as assistive technologies are told, so that a
// desktop test can wait until the focus is where it means to type. Mostly it
// listens: walking a web page's tree over and over while the page changes
// loads the web process with queries a real user's session never makes. With
// "--now" it walks the trees once and prints the elements focused now, for
// a focus that moved before anyone could be told.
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

void print(AtspiAccessible* element)
{
    const auto role = text(atspi_accessible_get_role_name(element, nullptr));
    const auto name = text(atspi_accessible_get_name(element, nullptr));
    std::printf("%s|%s\n", role.c_str(), name.c_str());
    std::fflush(stdout);
}

void focusChanged(AtspiEvent* event, void*)
{
    if (event->detail1 == 1 && event->source)
        print(event->source);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void printFocused(AtspiAccessible* node, int depth)
{
    if (!node || depth > 40)
        return;
    if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
        const bool focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        const bool defunct = atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT);
        g_object_unref(states);
        if (defunct)
            return;
        if (focused)
            print(node);
    }
    const gint children = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < children && i < 500; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        printFocused(child, depth + 1);
        if (child)
            g_object_unref(child);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (atspi_init() < 0)
        return 1;
    if (argc == 2 && std::string(argv[1]) == "--now") {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        printFocused(desktop, 0);
        g_object_unref(desktop);
        return 0;
    }
    AtspiEventListener* listener = atspi_event_listener_new(focusChanged, nullptr, nullptr);
    if (!atspi_event_listener_register(listener, "object:state-changed:focused", nullptr))
        return 1;
    std::printf("listening\n");
    std::fflush(stdout);
    atspi_event_main();
    return 0;
}
