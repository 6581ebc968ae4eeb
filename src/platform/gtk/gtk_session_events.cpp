/*
 * Turns D-Bus signals into SessionEvent calls on one listener. watch stores the listener and asks
 * for the session and system buses without blocking. When each bus is ready, its callback
 * subscribes to the screensaver or logind signals. The system side then asks logind for this
 * session's object path before subscribing to that session's Lock signal and property changes.
 * Every callback gets the State pointer as its user data with no destroy notify, so the state must
 * outlive the subscriptions; a bus or call that fails just leaves those events unwatched.
 */
#include "platform/gtk/gtk_session_events.h"

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <gio/gio.h>

#include "platform/gtk/gobject_ptr.h"

namespace quendle::gtk {

namespace {

// logind's bus name, object path and interfaces; the name is passed as the sender of every
// system-bus subscription below.
constexpr const char* login = "org.freedesktop.login1";
constexpr const char* loginPath = "/org/freedesktop/login1";
constexpr const char* loginManager = "org.freedesktop.login1.Manager";
constexpr const char* loginSession = "org.freedesktop.login1.Session";

}  // namespace

// Shared by all the callbacks; holding both connections keeps them, and the subscriptions made on
// them, alive.
struct GtkSessionEvents::State {
    std::function<void(SessionEvent)> listener;
    GObjectPtr<GDBusConnection> sessionBus;
    GObjectPtr<GDBusConnection> systemBus;

    // An empty listener turns every event into nothing rather than a bad call.
    void tell(SessionEvent event) const
    {
        if (listener)
            listener(event);
    }

    static State* of(gpointer data) { return static_cast<State*>(data); }

    static void screensaverChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                   GVariant* parameters, gpointer data)
    {
        // Starts FALSE, so a body of any other shape, or the screensaver ending, reports nothing.
        gboolean active = FALSE;
        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
            g_variant_get(parameters, "(b)", &active);
        if (active)
            of(data)->tell(SessionEvent::screensaverStarted);
    }

    // logind sends true just before sleeping and false on waking; only the first is passed on.
    static void prepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer data)
    {
        gboolean sleeping = FALSE;
        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
            g_variant_get(parameters, "(b)", &sleeping);
        if (sleeping)
            of(data)->tell(SessionEvent::willSleep);
    }

    // Lock carries no arguments, so any signal that matches the subscription counts.
    static void sessionLocked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                              gpointer data)
    {
        of(data)->tell(SessionEvent::sessionLocked);
    }

    // The session stops being the active one when the user switches to
    // another session or the seat goes to the greeter.
    static void sessionPropertiesChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                         GVariant* parameters, gpointer data)
    {
        // The standard PropertiesChanged body: interface name, changed values, invalidated names;
        // child 1 is the changed dictionary.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)")))
            return;
        GVariant* changedRaw = g_variant_get_child_value(parameters, 1);
        const std::unique_ptr<GVariant, decltype(&g_variant_unref)> changed(changedRaw, g_variant_unref);
        // Starts TRUE, so a change that does not carry a boolean Active reports nothing, and
        // neither does the session becoming active.
        gboolean active = TRUE;
        if (g_variant_lookup(changed.get(), "Active", "b", &active) && !active)
            of(data)->tell(SessionEvent::sessionInactive);
    }

    // The subscription id is not kept, so each subscription lasts as long as the connection.
    void subscribe(GDBusConnection* bus, const char* sender, const char* interface, const char* member,
                   const char* path, const char* arg0, GDBusSignalCallback callback)
    {
        g_dbus_connection_signal_subscribe(bus, sender, interface, member, path, arg0, G_DBUS_SIGNAL_FLAGS_NONE,
                                           callback, this, nullptr);
    }

    static void sessionBusReady(GObject*, GAsyncResult* result, gpointer data)
    {
        auto* state = of(data);
        // The error is taken only to be freed; a failed bus leaves sessionBus null and nothing
        // subscribed.
        GError* raw = nullptr;
        state->sessionBus = adopt(g_bus_get_finish(result, &raw));
        const GErrorPtr error(raw);
        if (!state->sessionBus)
            return;
        // Each name serves as both sender and interface; with no path filter, any object path of
        // that sender matches.
        for (const char* name : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
            state->subscribe(state->sessionBus.get(), name, name, "ActiveChanged", nullptr, nullptr,
                             screensaverChanged);
    }

    static void systemBusReady(GObject*, GAsyncResult* result, gpointer data)
    {
        auto* state = of(data);
        GError* raw = nullptr;
        state->systemBus = adopt(g_bus_get_finish(result, &raw));
        const GErrorPtr error(raw);
        if (!state->systemBus)
            return;
        state->subscribe(state->systemBus.get(), login, loginManager, "PrepareForSleep", loginPath, nullptr,
                         prepareForSleep);
        // Our session as logind names it: the one the desktop started us
        // in, else the one logind picks for this process or user.
        const char* id = std::getenv("XDG_SESSION_ID");
        // An unset or empty XDG_SESSION_ID falls back to "auto"; the call does not auto-start
        // logind and uses the default timeout.
        g_dbus_connection_call(state->systemBus.get(), login, loginPath, loginManager, "GetSession",
                               g_variant_new("(s)", id && *id ? id : "auto"), G_VARIANT_TYPE("(o)"),
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, sessionFound, state);
    }

    static void sessionFound(GObject* source, GAsyncResult* result, gpointer data)
    {
        auto* state = of(data);
        GError* raw = nullptr;
        GVariant* replyRaw = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
        const GErrorPtr error(raw);
        if (!replyRaw)
            return;
        const std::unique_ptr<GVariant, decltype(&g_variant_unref)> reply(replyRaw, g_variant_unref);
        const gchar* path = nullptr;
        // The path is borrowed from reply, which lives until the end of this function, after both
        // subscriptions are made.
        g_variant_get(reply.get(), "(&o)", &path);
        state->subscribe(state->systemBus.get(), login, loginSession, "Lock", path, nullptr, sessionLocked);
        // arg0 filters on the interface name, so only changes to the Session interface of this
        // object arrive.
        state->subscribe(state->systemBus.get(), login, "org.freedesktop.DBus.Properties", "PropertiesChanged", path,
                         loginSession, sessionPropertiesChanged);
    }
};

// Nothing is watched until watch is called.
GtkSessionEvents::GtkSessionEvents()
    : state_(std::make_unique<State>())
{
}

// Made once by the process entry and kept to the end, so the subscriptions,
// which point at the state, never outlive it.
GtkSessionEvents::~GtkSessionEvents() = default;

void GtkSessionEvents::watch(std::function<void(SessionEvent)> listener)
{
    // Set before the bus requests so that any callback that follows finds the listener in place.
    state_->listener = std::move(listener);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, State::sessionBusReady, state_.get());
    g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, State::systemBusReady, state_.get());
}

}  // namespace quendle::gtk
