#include "pad/qt/KFrameExtents.h"

#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// A reply of xcb, freed with free().
template <typename T>
using KReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
KReply<T> Reply(T* reply) {
    return KReply<T>(reply, &std::free);
}

// Asks for an atom that a window manager would have made; NONE when none did.
xcb_intern_atom_cookie_t InternAtom(xcb_connection_t* c, std::string_view name) {
    return xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.data());
}

xcb_atom_t Atom(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
    const auto reply = Reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The four CARDINALs of _NET_FRAME_EXTENTS (left, right, top, bottom), when set.
std::optional<QSize> FrameExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents) {
    const auto reply = Reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* side = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    constexpr uint32_t kLargest = 4096;  // a frame beyond any screen is not believed
    if (side[0] > kLargest || side[1] > kLargest || side[2] > kLargest || side[3] > kLargest)
        return std::nullopt;
    return QSize(static_cast<int>(side[0] + side[1]), static_cast<int>(side[2] + side[3]));
}

// A window of this connection, destroyed at the end of a scope.
struct KStandIn {
    xcb_connection_t* c;
    xcb_window_t id;
    ~KStandIn() {
        xcb_destroy_window(c, id);
        xcb_flush(c);
    }
};

}  // namespace

std::optional<QSize> AskFrameExtents(int waitMs) {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (!setup || xcb_setup_roots_length(setup) < 1) return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;

    const auto supportedCookie = InternAtom(c, "_NET_SUPPORTED");
    const auto requestCookie = InternAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const auto extentsCookie = InternAtom(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t supported = Atom(c, supportedCookie);
    const xcb_atom_t request = Atom(c, requestCookie);
    const xcb_atom_t extents = Atom(c, extentsCookie);
    if (supported == XCB_ATOM_NONE || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE)
        return std::nullopt;

    // Only a window manager that lists the request answers it.
    const auto list = Reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!list || list->format != 32) return std::nullopt;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    if (std::find(atoms, atoms + count, request) == atoms + count) return std::nullopt;

    // The question is asked for a stand-in: a plain top-level window, which gets the frame of
    // any normal window. Once the pad's own window carried the answer, Qt would count the frame
    // in where it places the window before the window manager does, and the two would race.
    const KStandIn standIn{c, xcb_generate_id(c)};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, standIn.id, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = standIn.id;
    ask.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    // The answer is a property on the stand-in, read until it is there.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (const auto frame = FrameExtents(c, standIn.id, extents)) return frame;
        if (deadline.hasExpired()) return std::nullopt;
        QThread::usleep(500);
    }
}
