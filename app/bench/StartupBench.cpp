// Times a program's start until its main window answers, on the X display named by DISPLAY:
// the program is started, its first mapped window is sent a _NET_WM_PING, and the time runs
// until the reply comes back from its event loop. The program is then ended.
//   revize-bench-startup [--rss SECONDS] PROGRAM [ARG...]
// --rss waits SECONDS after the answer and prints the program's resident memory.
// Time whole processes of this program, the real one paired with an empty main window.
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kGiveUpSeconds = 120;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The process id a window names as its owner, or -1.
long windowPid(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = -1;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = long(*static_cast<const uint32_t*>(xcb_get_property_value(reply)));
    std::free(reply);
    return pid;
}

void ping(xcb_connection_t* c, xcb_window_t window, xcb_atom_t protocols, xcb_atom_t pingAtom)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = pingAtom;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

pid_t start(char** argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return pid;
}

// Waits until a mapped window of pid answers a ping; false when the program ended or never answered.
bool waitForAnswer(xcb_connection_t* c, pid_t pid)
{
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t pingAtom = atom(c, "_NET_WM_PING");
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(kGiveUpSeconds);
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (Clock::now() < limit) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (windowPid(c, map->window, pidAtom) == pid)
                    ping(c, map->window, protocols, pingAtom);
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* reply = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (reply->type == protocols && reply->data.data32[0] == pingAtom) {
                    std::free(event);
                    return true;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return false;
        poll(&fd, 1, 100);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    int rssSeconds = -1;
    if (argc > 2 && std::strcmp(argv[1], "--rss") == 0) {
        rssSeconds = std::atoi(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: revize-bench-startup [--rss SECONDS] PROGRAM [ARG...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display (DISPLAY)\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Maps of top-level windows, and the replies to pings, which toolkits send to the root
    // window with either structure mask.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const Clock::time_point started = Clock::now();
    const pid_t pid = start(argv + first);
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }
    const bool answered = waitForAnswer(c, pid);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (answered) {
        std::printf("window answered after %.1f ms\n", ms);
        if (rssSeconds >= 0) {
            std::this_thread::sleep_for(std::chrono::seconds(rssSeconds));
            std::printf("resident %ld KiB %d s later\n", residentKiB(pid), rssSeconds);
        }
    } else {
        std::printf("no answer\n");
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(c);
    return answered ? 0 : 1;
}
