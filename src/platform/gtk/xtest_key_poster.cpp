#include "platform/gtk/xtest_key_poster.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quendle::gtk {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

KeySym keysym(Key key)
{
    switch (key) {
    case Key::a: return XK_a;
    case Key::v: return XK_v;
    case Key::tab: return XK_Tab;
    }
    return NoSymbol;
}

}  // namespace

struct XTestKeyPoster::State {
    std::unique_ptr<Display, DisplayCloser> display;
    bool hasXTest = false;
};

XTestKeyPoster::XTestKeyPoster()
    : state_(std::make_unique<State>())
{
    state_->display.reset(XOpenDisplay(nullptr));
    if (!state_->display)
        return;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    state_->hasXTest = XTestQueryExtension(state_->display.get(), &eventBase, &errorBase, &major, &minor);
}

XTestKeyPoster::~XTestKeyPoster() = default;

bool XTestKeyPoster::available() const
{
    return state_->hasXTest;
}

void XTestKeyPoster::postKey(Key key, bool primary)
{
    if (!state_->hasXTest)
        return;
    Display* display = state_->display.get();
    // Looked up for each stroke: the user may switch keyboard layouts while
    // the application runs. A key the layout lacks is left out, as the
    // modifier alone would be.
    const KeyCode code = XKeysymToKeycode(display, keysym(key));
    const KeyCode control = primary ? XKeysymToKeycode(display, XK_Control_L) : 0;
    if (control)
        XTestFakeKeyEvent(display, control, True, CurrentTime);
    if (code) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    if (control)
        XTestFakeKeyEvent(display, control, False, CurrentTime);
    // The stroke has reached the server before the caller goes on.
    XSync(display, False);
}

}  // namespace quendle::gtk
