#pragma once

#include <memory>
#include <string>

#include <glib-object.h>

namespace quendle::gtk {

// Owners for what GLib hands out, taken where it enters our code.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes the reference that a constructor or a "_new" function returned.
template <typename T>
GObjectPtr<T> adopt(T* object)
{
    return GObjectPtr<T>(object);
}

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

inline std::string takeString(gchar* owned)
{
    const GCharPtr holder(owned);
    return owned ? std::string(owned) : std::string();
}

}  // namespace quendle::gtk
