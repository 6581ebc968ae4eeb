// Prints a line "role|name" each time an element anywhere on the desktop
// gains the keyboard focus, as assistive technologies are told, so that a
// desktop test can wait until the focus is where it means to type. Mostly it
// listens: walking a web page's tree over and over while the page changes
// loads the web process with queries a real user's session never makes. With
// "--now" it walks the trees once and prints the elements focused now, for
// a focus that moved before anyone could be told. With "--menu PID" it prints
// the items of the menus that process shows now, one "menu|name" line each
// ("separator|" for a separator), without walking into its web pages.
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

bool showing(AtspiAccessible* node)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    if (!states)
        return false;
    const bool visible = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    g_object_unref(states);
    return visible;
}

void printMenuItems(AtspiAccessible* node, int depth)
{
    if (!node || depth > 8)
        return;
    const auto role = atspi_accessible_get_role(node, nullptr);
    // The main window holds the page, whose tree is large and not a menu.
    if (role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_DOCUMENT_WEB || role == ATSPI_ROLE_MENU_BAR)
        return;
    if (role == ATSPI_ROLE_SEPARATOR && showing(node)) {
        std::printf("separator|\n");
        return;
    }
    if ((role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM) &&
        showing(node)) {
        std::printf("menu|%s\n", text(atspi_accessible_get_name(node, nullptr)).c_str());
        return;
    }
    const gint children = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < children && i < 200; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        printMenuItems(child, depth + 1);
        if (child)
            g_object_unref(child);
    }
}

void printMenusOf(unsigned pid)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const gint applications = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < applications; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application && atspi_accessible_get_process_id(application, nullptr) == pid)
            printMenuItems(application, 0);
        if (application)
            g_object_unref(application);
    }
    g_object_unref(desktop);
    std::fflush(stdout);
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
    if (argc == 3 && std::string(argv[1]) == "--menu") {
        printMenusOf(static_cast<unsigned>(std::stoul(argv[2])));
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
