// Waits for a top-level window with the given title on the X display and asks it to close, as the
// close box of a window manager does (WM_DELETE_WINDOW).
//   CloseWindow TITLE TIMEOUT_SECONDS
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Gives an empty string for a window without a name. The property's bytes are taken as they are,
// without conversion from their encoding.
std::string TitleOf(Display* display, Window window)
{
    std::string title;
    XTextProperty property;
    if (XGetWMName(display, window, &property) && property.value) {
        title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

// Searches the window tree depth first and returns the first viewable match, or 0. It looks below
// the root's direct children because a window manager may put a program's window inside a frame of
// its own. A window with the right title that is not viewable yet is searched like any other, and
// the next poll can find it.
Window FindViewable(Display* display, Window parent, const std::string& title)
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (TitleOf(display, children[i]) == title && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        else
            found = FindViewable(display, children[i], title);
    }
    // Xlib allocates the list and leaves freeing it to the caller; it is null when there are no
    // children.
    if (children)
        XFree(children);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: CloseWindow TITLE TIMEOUT_SECONDS\n");
        return 2;
    }
    const std::string title = argv[1];
    // A timeout that is not a number counts as 0, which still allows one search, since the
    // deadline is checked after a failed search.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "CloseWindow: no X display\n");
        return 2;
    }
    Window window = 0;
    while (!(window = FindViewable(display, DefaultRootWindow(display), title))) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "CloseWindow: no window \"%s\" appeared\n", title.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Give the program a moment to settle after mapping, as a user would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes the receiver read the data as longs, hence data.l below.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
