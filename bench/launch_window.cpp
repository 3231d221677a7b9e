// Starts a GUI program on the X server in DISPLAY and measures the time from exec until its window
// is mapped; then, optionally, how much processor time it uses while left alone.
//   launch_window [--title TEXT] [--idle SECONDS] -- PROGRAM [ARGS...]
// Prints "shown_ms=..." and, with --idle, "idle_ticks=... idle_switches=... threads=...".
// It listens for the map on the root window (no window manager runs), so nothing polls and the
// program needs no help of its own.
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string WindowName(xcb_connection_t* conn, xcb_window_t window)
{
    for (const char* atomName : {"_NET_WM_NAME", "WM_NAME"}) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(atomName)), atomName), nullptr);
        if (!atom)
            continue;
        xcb_get_property_reply_t* prop = xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::free(atom);
        if (!prop)
            continue;
        std::string name(static_cast<const char*>(xcb_get_property_value(prop)),
                         static_cast<size_t>(xcb_get_property_value_length(prop)));
        std::free(prop);
        if (!name.empty())
            return name;
    }
    return {};
}

// utime + stime of the whole process, in clock ticks.
long long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // Fields after the name start at the third (state); utime and stime are the 14th and 15th.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14)
            utime = std::atoll(field.c_str());
        if (n == 15)
            stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

// Context switches of all threads: each wake-up of a sleeping thread adds one.
long long Switches(pid_t pid, int& threads)
{
    threads = 0;
    long long total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return -1;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        ++threads;
        std::ifstream in(dir + "/" + e->d_name + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atoll(line.substr(line.find(':') + 1).c_str());
    }
    closedir(d);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    std::string title;
    double idleSeconds = 0;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc)
            title = argv[++i];
        else if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc)
            idleSeconds = std::atof(argv[++i]);
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: launch_window [--title TEXT] [--idle SECONDS] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    char** command = argv + i + 1;

    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip, so the selection is in force before the program starts.
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }

    double shownMs = -1;
    pollfd pfd{xcb_get_file_descriptor(conn), POLLIN, 0};
    while (shownMs < 0) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn)) {
            if ((ev->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto now = std::chrono::steady_clock::now();
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                if (!map->override_redirect && (title.empty() || WindowName(conn, map->window) == title))
                    shownMs = std::chrono::duration<double, std::milli>(now - start).count();
            }
            std::free(ev);
        }
        if (shownMs >= 0)
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "%s ended before showing its window\n", command[0]);
            return 1;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
            std::fprintf(stderr, "%s showed no window within 30 s\n", command[0]);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        poll(&pfd, 1, 100);
    }
    std::printf("shown_ms=%.3f\n", shownMs);

    int result = 0;
    if (idleSeconds > 0) {
        // Let the first paint and the start-up work finish before the quiet time is measured.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        int threads = 0;
        const long long ticks0 = CpuTicks(pid);
        const long long switches0 = Switches(pid, threads);
        std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
        const long long ticks1 = CpuTicks(pid);
        const long long switches1 = Switches(pid, threads);
        if (ticks0 < 0 || ticks1 < 0) {
            std::fprintf(stderr, "%s ended while idle\n", command[0]);
            result = 1;
        } else {
            std::printf("idle_ticks=%lld idle_switches=%lld threads=%d tick_hz=%ld\n", ticks1 - ticks0,
                        switches1 - switches0, threads, sysconf(_SC_CLK_TCK));
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(conn);
    return result;
}
