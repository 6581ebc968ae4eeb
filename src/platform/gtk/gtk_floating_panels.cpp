#include "platform/gtk/gtk_floating_panels.h"

#include <optional>
#include <string>
#include <utility>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/x11_properties.h"

namespace quendle::gtk {

namespace {

// Dark whatever the theme, and the button exactly as tall as its frame.
constexpr const char* panelStyle = R"(
.quendle-floating-panel { background-color: #262626; }
.quendle-floating-panel label { color: #f2f2f2; }
.quendle-floating-panel button { min-height: 0; min-width: 0; padding: 0 8px; }
)";

void installPanelStyle(GdkScreen* screen)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto style = adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(style.get(), panelStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(style.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

struct Area {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
};

// The current desktop's work area: the screen without panels and docks.
std::optional<Area> workArea()
{
    auto* gdkDisplay = gdk_display_get_default();
    if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay))
        return std::nullopt;
    Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    const Window root = DefaultRootWindow(display);
    const unsigned long desktop =
        cardinalProperty(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL).value_or(0);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    std::optional<Area> area;
    // Four items per desktop: x, y, width, height.
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_WORKAREA", False), 0, 1024, False, XA_CARDINAL,
                           &type, &format, &items, &after, &raw) == Success
        && raw && format == 32 && items >= 4) {
        const auto* values = reinterpret_cast<const long*>(raw);
        const unsigned long first = (desktop + 1) * 4 <= items ? desktop * 4 : 0;
        area = Area{values[first], values[first + 1], values[first + 2], values[first + 3]};
    }
    if (raw)
        XFree(raw);
    return area;
}

constexpr const char* frameKey = "quendle-frame";

void placeAt(GtkWidget* widget, const Frame& frame)
{
    g_object_set_data_full(G_OBJECT(widget), frameKey, new Frame(frame),
                           [](gpointer data) { delete static_cast<Frame*>(data); });
}

gboolean childPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer)
{
    const auto* frame = static_cast<const Frame*>(g_object_get_data(G_OBJECT(widget), frameKey));
    if (!frame)
        return FALSE;
    *allocation = {frame->x, frame->y, frame->width, frame->height};
    return TRUE;
}

class GtkFloatingPanel : public FloatingPanel {
public:
    GtkFloatingPanel(const FloatingPanelLayout& layout, std::function<void()> buttonClicked)
        : clicked_(std::move(buttonClicked))
    {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        auto* window = GTK_WINDOW(window_);
        gtk_window_set_title(window, layout.title.c_str());
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_accept_focus(window, FALSE);
        gtk_window_set_focus_on_map(window, FALSE);
        gtk_window_set_keep_above(window, TRUE);
        gtk_window_set_skip_taskbar_hint(window, TRUE);
        gtk_window_set_skip_pager_hint(window, TRUE);
        gtk_window_set_resizable(window, FALSE);
        gtk_window_set_deletable(window, FALSE);
        gtk_window_set_default_size(window, layout.width, layout.height);
        gtk_widget_set_size_request(window_, layout.width, layout.height);
        // Only the session takes the panel down; a close from the window
        // manager would leave the session holding a destroyed window.
        g_signal_connect(window_, "delete-event", G_CALLBACK(gtk_true), nullptr);

        installPanelStyle(gtk_widget_get_screen(window_));
        gtk_style_context_add_class(gtk_widget_get_style_context(window_), "quendle-floating-panel");

        // Each child gets exactly its frame; the content keeps the panel's
        // size whatever the wrapped text would ask for.
        auto* overlay = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(window_), overlay);
        auto* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_size_request(content, layout.width, layout.height);
        gtk_container_add(GTK_CONTAINER(overlay), content);
        g_signal_connect(overlay, "get-child-position", G_CALLBACK(childPosition), nullptr);

        label_ = gtk_label_new("");
        gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(label_), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_xalign(GTK_LABEL(label_), 0);
        gtk_label_set_yalign(GTK_LABEL(label_), 0);
        auto* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes,
                               pango_attr_size_new(static_cast<int>(layout.labelPoints * PANGO_SCALE)));
        gtk_label_set_attributes(GTK_LABEL(label_), attributes);
        pango_attr_list_unref(attributes);
        placeAt(label_, layout.label);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), label_);

        auto* button = gtk_button_new_with_label(layout.buttonTitle.c_str());
        gtk_widget_set_can_focus(button, FALSE);
        placeAt(button, layout.button);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), button);
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                             // The click may take the panel down and this object with it.
                             const auto clicked = static_cast<GtkFloatingPanel*>(data)->clicked_;
                             if (clicked)
                                 clicked();
                         }),
                         this);

        place(layout);
        gtk_widget_show_all(window_);
    }

    ~GtkFloatingPanel() override { gtk_widget_destroy(window_); }

    GtkFloatingPanel(const GtkFloatingPanel&) = delete;
    GtkFloatingPanel& operator=(const GtkFloatingPanel&) = delete;

    // The session sets the text on every check, five times a second; only a
    // change is laid out again.
    void setText(std::string_view text) override
    {
        const std::string value(text);
        if (value != gtk_label_get_text(GTK_LABEL(label_)))
            gtk_label_set_text(GTK_LABEL(label_), value.c_str());
    }

private:
    // Centred across the work area, the lower edge of the whole window, title
    // bar included, at the given distance below the work area's top. South
    // gravity makes the window manager place the frame's bottom middle at
    // the reference point, whatever its decorations measure.
    void place(const FloatingPanelLayout& layout)
    {
        const auto area = workArea();
        if (!area)
            return;
        auto* window = GTK_WINDOW(window_);
        gtk_window_set_gravity(window, GDK_GRAVITY_SOUTH);
        const long centre = area->x + area->width / 2;
        const long bottom = area->y + layout.lowerEdgeBelowWorkAreaTop;
        gtk_window_move(window, static_cast<int>(centre - layout.width / 2),
                        static_cast<int>(bottom - layout.height));
    }

    std::function<void()> clicked_;
    GtkWidget* window_ = nullptr;
    GtkWidget* label_ = nullptr;
};

}  // namespace

std::unique_ptr<FloatingPanel> GtkFloatingPanels::showFloatingPanel(const FloatingPanelLayout& layout,
                                                                    std::function<void()> buttonClicked)
{
    return std::make_unique<GtkFloatingPanel>(layout, std::move(buttonClicked));
}

}  // namespace quendle::gtk
