// map_time TITLE PROGRAM [ARGS...]: starts PROGRAM on $DISPLAY and prints,
// in milliseconds, how long it took until a top-level window titled TITLE
// was mapped; then ends the program. The clock starts just before the
// program is started, and the watcher listens to the root window before
// that, so no map is missed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool titled(Display *display, Window w, const char *title) {
    char *name = nullptr;
    const bool same =
        XFetchName(display, w, &name) != 0 && name != nullptr && std::strcmp(name, title) == 0;
    if (name != nullptr)
        XFree(name);
    return same;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fputs("usage: map_time TITLE PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("map_time: cannot open the display\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    const int fd = ConnectionNumber(display);
    double elapsed = -1;
    while (elapsed < 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect &&
                titled(display, event.xmap.window, argv[1])) {
                elapsed = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - start)
                              .count();
                break;
            }
        }
        if (elapsed >= 0)
            break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fputs("map_time: the program ended before its window was mapped\n", stderr);
            return 1;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 10);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("%.2f\n", elapsed);
    return 0;
}
