/*
 * Builds a window from a FormWindowLayout: labels and multi-line text fields placed at absolute
 * positions in a GtkFixed inside a vertically scrolling window. One CSS provider generated from
 * the layout's colours and font sizes is attached to each widget's style context, and class names
 * pick the rules that apply. Fields are kept in layout order in fields_, and every per-field
 * method takes an index into that list; an index out of range does nothing, and fieldText then
 * returns an empty string. Closing only hides the window; the destructor destroys it.
 */
#include "platform/gtk/gtk_form_window.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "platform/gtk/gobject_ptr.h"

namespace quendle::gtk {

namespace {

// Channels run from 0 to 1 and are scaled and rounded to 0..255, while alpha stays a fraction: red
// 1.0 gives 255, 0.5 gives 128 (lround of 127.5), and the result reads like
// "rgba(255,128,0,1.000000)".
std::string cssColour(const Colour& colour)
{
    const auto channel = [](double value) { return std::to_string(static_cast<int>(std::lround(value * 255))); };
    return "rgba(" + channel(colour.red) + "," + channel(colour.green) + "," + channel(colour.blue) + "," +
           std::to_string(colour.alpha) + ")";
}

// The provider is added per widget rather than per screen, so these rules reach only the widgets
// passed here.
void style(GtkWidget* widget, GtkCssProvider* css, const char* className)
{
    auto* context = gtk_widget_get_style_context(widget);
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (className)
        gtk_style_context_add_class(context, className);
}

class GtkFormWindow : public FormWindow {
public:
    explicit GtkFormWindow(const FormWindowLayout& layout)
    {
        // Sizes are in pixels, the layout's points one for one.
        std::string rules = "window, viewport, fixed { background-color: " + cssColour(layout.background) +
                            "; }\n.form-label { color: " + cssColour(layout.labelColour) +
                            "; }\n.form-label-bold { font-weight: bold; }\ntextview { font-size: " +
                            std::to_string(layout.fieldFontSize) + "px; }\n";
        // One class per label font size; a label of size 13 gets ".form-label-13 { font-size:
        // 13px; }", and repeated sizes only repeat an identical rule.
        for (const auto& label : layout.labels)
            rules += ".form-label-" + std::to_string(label.fontSize) + " { font-size: " +
                     std::to_string(label.fontSize) + "px; }\n";
        auto css = adopt(gtk_css_provider_new());
        gtk_css_provider_load_from_data(css.get(), rules.c_str(), -1, nullptr);

        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // Part of the application: while it has the focus, the application
        // counts as active.
        if (auto* application = g_application_get_default(); GTK_IS_APPLICATION(application))
            gtk_application_add_window(GTK_APPLICATION(application), GTK_WINDOW(window_));
        gtk_window_set_title(GTK_WINDOW(window_), layout.title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window_), layout.width, layout.height);
        gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
        style(window_, css.get(), nullptr);
        // Closing only takes it off the screen; its owner still refers to it.
        g_signal_connect(window_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);

        auto* scroller = gtk_scrolled_window_new(nullptr, nullptr);
        // Never a horizontal scrollbar; the vertical one always shows.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
        gtk_container_add(GTK_CONTAINER(window_), scroller);
        auto* document = gtk_fixed_new();
        // The document's requested size sets how far the window scrolls.
        gtk_widget_set_size_request(document, layout.documentWidth, layout.documentHeight);
        gtk_container_add(GTK_CONTAINER(scroller), document);
        // The scrolled window wraps the non-scrolling GtkFixed in a viewport, which needs the same
        // background rule as the window and the document.
        if (auto* viewport = gtk_bin_get_child(GTK_BIN(scroller)))
            style(viewport, css.get(), nullptr);
        style(document, css.get(), nullptr);

        for (const auto& label : layout.labels) {
            auto* widget = gtk_label_new(label.text.c_str());
            gtk_label_set_xalign(GTK_LABEL(widget), 0);
            gtk_label_set_yalign(GTK_LABEL(widget), 0);
            gtk_label_set_line_wrap(GTK_LABEL(widget), label.wraps);
            // A single character keeps the label's natural width from growing with its text, so
            // its width comes from the size request and wrapped text breaks at the frame's width.
            gtk_label_set_max_width_chars(GTK_LABEL(widget), 1);
            gtk_widget_set_size_request(widget, label.frame.width, label.frame.height);
            style(widget, css.get(), "form-label");
            // Matches the per-size class generated above.
            style(widget, css.get(), ("form-label-" + std::to_string(label.fontSize)).c_str());
            if (label.bold)
                style(widget, css.get(), "form-label-bold");
            gtk_fixed_put(GTK_FIXED(document), widget, label.frame.x, label.frame.y);
        }

        for (const auto& field : layout.fields) {
            const auto& frame = field.frame;
            // A field keeps its size; a long text scrolls inside it.
            auto* box = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(box), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(box), GTK_SHADOW_IN);
            gtk_widget_set_size_request(box, frame.width, frame.height);
            auto* view = gtk_text_view_new();
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
            // Tab moves the focus to the next widget instead of typing a tab character.
            gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(view), FALSE);
            style(view, css.get(), nullptr);
            gtk_container_add(GTK_CONTAINER(box), view);
            gtk_fixed_put(GTK_FIXED(document), box, frame.x, frame.y);
            // The field's name reaches assistive tools through the text view's accessible object.
            atk_object_set_name(gtk_widget_get_accessible(view), field.name.c_str());
            // A field's index in every method below is its position in layout.fields.
            fields_.push_back(view);
        }
        // Only the contents are shown; the window itself stays hidden until present().
        gtk_widget_show_all(scroller);
    }

    ~GtkFormWindow() override { gtk_widget_destroy(window_); }

    void setTitle(std::string_view title) override
    {
        gtk_window_set_title(GTK_WINDOW(window_), std::string(title).c_str());
    }

    void present() override
    {
        // Already in front with the focus: asking the window manager again
        // would only restack and redraw, once per field of a paste.
        if (gtk_widget_get_visible(window_) && gtk_window_is_active(GTK_WINDOW(window_)))
            return;
        gtk_widget_show(window_);
        gtk_window_present(GTK_WINDOW(window_));
    }

    void hide() override { gtk_widget_hide(window_); }

    // The window counts as key exactly while it is the active, focused window.
    bool isKey() const override { return gtk_window_is_active(GTK_WINDOW(window_)); }

    void focusField(std::size_t field) override
    {
        if (field < fields_.size())
            gtk_widget_grab_focus(fields_[field]);
    }

    void selectAll(std::size_t field) override
    {
        if (auto* buffer = bufferOf(field)) {
            GtkTextIter start;
            GtkTextIter end;
            gtk_text_buffer_get_bounds(buffer, &start, &end);
            gtk_text_buffer_select_range(buffer, &start, &end);
        }
    }

    void replaceSelection(std::size_t field, std::string_view text) override
    {
        if (auto* buffer = bufferOf(field)) {
            // Deletes the selection even in non-editable text; the cursor then sits where the
            // selection began, so the insert below replaces it, and with nothing selected the text
            // simply goes in at the cursor.
            gtk_text_buffer_delete_selection(buffer, FALSE, TRUE);
            // The explicit length means the view need not end in a NUL.
            gtk_text_buffer_insert_at_cursor(buffer, text.data(), static_cast<gint>(text.size()));
        }
    }

    void setFieldText(std::size_t field, std::string_view text) override
    {
        if (auto* buffer = bufferOf(field))
            gtk_text_buffer_set_text(buffer, text.data(), static_cast<gint>(text.size()));
    }

    std::string fieldText(std::size_t field) const override
    {
        auto* buffer = bufferOf(field);
        if (!buffer)
            return {};
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        // TRUE keeps hidden characters, so the whole buffer comes back.
        return takeString(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    }

private:
    GtkTextBuffer* bufferOf(std::size_t field) const
    {
        // A null buffer for an out-of-range index is what makes the callers quietly do nothing.
        return field < fields_.size() ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(fields_[field])) : nullptr;
    }

    GtkWidget* window_ = nullptr;
    std::vector<GtkWidget*> fields_;
};

}  // namespace

// The caller owns the window; destroying the returned object destroys the GTK window as well.
std::unique_ptr<FormWindow> makeFormWindow(const FormWindowLayout& layout)
{
    return std::make_unique<GtkFormWindow>(layout);
}

}  // namespace quendle::gtk
