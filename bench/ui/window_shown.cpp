// Times a program from its launch to the moment the X server maps its first window, the same way
// for any program: it watches the root window's structure events (before the launch, so no map can
// be missed) and takes the first MapNotify of a window whose _NET_WM_PID is the started process.
// Without a window manager the mapped window is the program's own top-level window; the figure
// then includes no window manager round trip.
//
// Usage: window_shown <timeout ms> <program> [arguments...]
// Prints "pid <n>" as soon as the program runs, then "shown_ms <ms>" (or "shown_ms none" after the
// timeout), and exits, leaving the program running. Needs DISPLAY.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The window's _NET_WM_PID, or -1 when it has none.
long windowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = -1;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_shown <timeout ms> <program> [arguments...]\n");
        return 2;
    }
    const long timeoutMs = std::atol(argv[1]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "window_shown: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        close(xcb_get_file_descriptor(connection));
        execvp(argv[2], argv + 2);
        std::perror("window_shown: exec");
        _exit(127);
    }
    std::printf("pid %d\n", static_cast<int>(pid));
    std::fflush(stdout);

    const auto elapsedMs = [&start] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    pollfd watched {xcb_get_file_descriptor(connection), POLLIN, 0};
    while (elapsedMs() < static_cast<double>(timeoutMs)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (!mapped)
                continue;
            const double shownMs = elapsedMs(); // the map, not the property look-up after it
            if (windowPid(connection, window, pidAtom) == pid) {
                std::printf("shown_ms %.1f\n", shownMs);
                xcb_disconnect(connection);
                return 0;
            }
        }
        if (xcb_connection_has_error(connection))
            break;
        poll(&watched, 1, 50);
    }
    std::printf("shown_ms none\n");
    xcb_disconnect(connection);
    return 1;
}
