// The window manager's answer about a window's frame, asked before the window shows, and the
// placement that counts on it. Runs on an X server of its own (Xvfb) with a stand-in window
// manager on a second connection, which lists the request or not and answers it or not.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pad/qt/KFrameExtents.h"
#include "pad/qt/KQtPadWindow.h"

namespace {

// An Xvfb on a free display, for the life of the test; DISPLAY names it.
class KPrivateX {
public:
    KPrivateX() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // The server ends with the test, and keeps none of the test's output open: a
            // harness waits for those to close.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "1024x768x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The display's number, then a line end: the server is ready. Xvfb ends if the pipe
        // closes before it has written both.
        std::string number;
        char byte;
        while (pid > 0 && read(ready[0], &byte, 1) == 1 && byte != '\n')
            number += byte;
        close(ready[0]);
        if (number.empty()) return;
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~KPrivateX() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    bool Running() const { return !display.empty(); }

private:
    pid_t pid = -1;
    std::string display;
};

// What the stand-in window manager does with the request.
enum class KManager { Answers, ListsButIsSilent, DoesNotList };

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(r);
    return atom;
}

// A window manager on a connection of its own, answering on a thread while the pad's side
// waits on the main thread.
class KStandInManager {
public:
    KStandInManager(KManager how, std::vector<uint32_t> extents)
        : c(xcb_connect(nullptr, nullptr)), how(how), extents(std::move(extents)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        request = Intern(c, "_NET_REQUEST_FRAME_EXTENTS");
        frame = Intern(c, "_NET_FRAME_EXTENTS");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        const xcb_atom_t supported = Intern(c, "_NET_SUPPORTED");
        const xcb_atom_t listed[] = {how == KManager::DoesNotList ? frame : request, frame};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, 2,
                            listed);
        // A round trip: the list is in place before the pad's side looks.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        thread = std::thread([this] { Serve(); });
    }
    ~KStandInManager() {
        stop = true;
        // Wakes the thread: any event on root will do.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_CUT_BUFFER0, XCB_ATOM_STRING,
                            8, 0, nullptr);
        xcb_flush(c);
        thread.join();
        xcb_disconnect(c);
    }

private:
    void Serve() {
        while (!stop) {
            xcb_generic_event_t* event = xcb_wait_for_event(c);
            if (!event) return;
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* ask = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (ask->type == request && how != KManager::ListsButIsSilent) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, ask->window, frame,
                                        XCB_ATOM_CARDINAL, 32, 4, extents.data());
                    xcb_flush(c);
                }
            }
            free(event);
        }
    }

    xcb_connection_t* c;
    KManager how;
    std::vector<uint32_t> extents;
    xcb_window_t root;
    xcb_atom_t request, frame;
    std::atomic<bool> stop = false;
    std::thread thread;
};

}  // namespace

Q_DECLARE_METATYPE(KManager)

class KFrameExtentsTest : public QObject {
    Q_OBJECT

private slots:
    void Asked_data() {
        QTest::addColumn<KManager>("how");
        QTest::addColumn<std::vector<uint32_t>>("extents");  // left, right, top, bottom
        QTest::addColumn<std::optional<QSize>>("expected");
        QTest::newRow("answers") << KManager::Answers << std::vector<uint32_t>{1, 1, 20, 5}
                                 << std::optional<QSize>(QSize(2, 25));
        QTest::newRow("no frame") << KManager::Answers << std::vector<uint32_t>{0, 0, 0, 0}
                                  << std::optional<QSize>(QSize(0, 0));
        QTest::newRow("silent") << KManager::ListsButIsSilent << std::vector<uint32_t>{1, 1, 20, 5}
                                << std::optional<QSize>();
        QTest::newRow("not offered") << KManager::DoesNotList << std::vector<uint32_t>{1, 1, 20, 5}
                                     << std::optional<QSize>();
        QTest::newRow("beyond any screen")
            << KManager::Answers << std::vector<uint32_t>{1, 1, 0xfffffff0u, 5}
            << std::optional<QSize>();
    }
    void Asked() {
        QFETCH(KManager, how);
        QFETCH(std::vector<uint32_t>, extents);
        QFETCH(std::optional<QSize>, expected);
        KStandInManager manager(how, extents);
        QCOMPARE(AskFrameExtents(500), expected);
    }

    // A window with no remembered frame is sized for the frame the manager will draw, so the
    // frame gets the rectangle asked for without a second placement.
    void PlacementCountsOnTheAnswer() {
        KStandInManager manager(KManager::Answers, {1, 1, 20, 5});
        QWidget window;
        KQtPadWindow pad(window);
        pad.AskFrameSize();
        pad.PlaceWindow({100, 80, 500, 350});
        QCOMPARE(window.size(), QSize(498, 325));
        const KWindowRect r = pad.GetWindowRect();
        QCOMPARE(QRect(r.x, r.y, r.w, r.h), QRect(100, 80, 500, 350));
    }
};

constexpr int kSkipped = 77;  // what ctest counts as a skipped test

int main(int argc, char** argv) {
    KPrivateX x;
    if (!x.Running()) {
        std::fprintf(stderr, "KFrameExtentsTest: no Xvfb to run on; skipped\n");
        return kSkipped;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    KFrameExtentsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KFrameExtentsTest.moc"
