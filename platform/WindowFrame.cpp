/*
 * Reads and steers a top-level window's place and frame through the application's own xcb
 * connection, past what Qt reports. Atoms are interned lazily and cached in file-level TAtom
 * objects that every function shares. Property reads and coordinate translations block on a server
 * round trip, and each reply is released with std::free, as xcb requires. Values read from the
 * server are divided by the widget's device pixel ratio into Qt's pixels, except in
 * ServerClientPlace and MoveClientTo, which stay in server pixels. Without a connection or a
 * native window, each function gives nullopt, false or Qt's own value.
 */
#include "WindowFrame.h"

#include "XServer.h"

#include <QByteArray>
#include <QWidget>

#include <cstdlib>

namespace {

// An atom of the X server, interned once per connection.
class TAtom {
public:
    explicit TAtom(const char *Name) : FName(Name) {}
    // Interns on the first call and again whenever the connection differs from the cached one; a
    // failed reply caches XCB_ATOM_NONE for that connection, so it is not asked again.
    xcb_atom_t Of(xcb_connection_t *Connection)
    {
        if (Connection != FKnown) {
            xcb_intern_atom_reply_t *Reply = xcb_intern_atom_reply(
                Connection, xcb_intern_atom(Connection, false, uint16_t(qstrlen(FName)), FName), nullptr);
            FAtom = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(Reply);
            FKnown = Connection;
        }
        return FAtom;
    }

private:
    const char *FName;
    xcb_connection_t *FKnown = nullptr;
    xcb_atom_t FAtom = XCB_ATOM_NONE;
};

// Each holds the atom of the last connection it was asked with.
TAtom FrameExtents("_NET_FRAME_EXTENTS"), MoveResizeWindow("_NET_MOVERESIZE_WINDOW"), Supported("_NET_SUPPORTED");

// Only a top-level widget has an X window of its own; anything else gives 0, which every caller
// treats as no window.
xcb_window_t WindowOf(const QWidget *Window)
{
    return Window && Window->isWindow() ? xcb_window_t(Window->internalWinId()) : xcb_window_t(0);
}

xcb_window_t RootWindow(xcb_connection_t *Connection)
{
    const xcb_screen_t *Screen = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data;
    return Screen ? Screen->root : xcb_window_t(0);
}

// Whether the window manager names the request among those it takes.
bool ManagerTakes(xcb_connection_t *Connection, xcb_atom_t Request)
{
    xcb_get_property_reply_t *Reply = xcb_get_property_reply(
        Connection,
        xcb_get_property(Connection, false, RootWindow(Connection), Supported.Of(Connection), XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    bool Takes = false;
    if (Reply && Reply->type == XCB_ATOM_ATOM && Reply->format == 32) {
        const auto *Atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(Reply));
        // The value length is in bytes and each atom takes four; a long_length of 4096 32-bit
        // units reads at most 4096 atoms.
        for (int i = 0, n = xcb_get_property_value_length(Reply) / 4; i < n && !Takes; ++i)
            Takes = Atoms[i] == Request;
    }
    std::free(Reply);
    return Takes;
}

// The top-left corner of window Id on the screen, in the server's pixels.
std::optional<QPoint> PlaceOnScreen(xcb_connection_t *Connection, xcb_window_t Id)
{
    // Translating the window's point 0,0 into root coordinates gives its corner on the screen,
    // whatever frame it sits in.
    xcb_translate_coordinates_reply_t *Reply = xcb_translate_coordinates_reply(
        Connection, xcb_translate_coordinates(Connection, Id, RootWindow(Connection), 0, 0), nullptr);
    if (!Reply)
        return std::nullopt;
    const QPoint Place(Reply->dst_x, Reply->dst_y);
    std::free(Reply);
    return Place;
}

} // namespace

std::optional<QMargins> ReportedFrame(const QWidget *Window)
{
    xcb_connection_t *Connection = XServerConnection();
    const xcb_window_t Id = WindowOf(Window);
    if (!Connection || !Id)
        return std::nullopt;
    xcb_get_property_reply_t *Reply = xcb_get_property_reply(
        Connection, xcb_get_property(Connection, false, Id, FrameExtents.Of(Connection), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QMargins> Frame;
    // Exactly four 32-bit cardinals, 16 bytes; any other type or length gives nullopt.
    if (Reply && Reply->type == XCB_ATOM_CARDINAL && Reply->format == 32 &&
        xcb_get_property_value_length(Reply) == 16) {
        // Left, right, top and bottom, in the server's pixels.
        const auto *Sides = static_cast<const uint32_t *>(xcb_get_property_value(Reply));
        const qreal Ratio = Window->devicePixelRatioF();
        // _NET_FRAME_EXTENTS runs left, right, top, bottom, while QMargins takes left, top, right,
        // bottom: extents 4,4,24,4 at ratio 2 become margins 2,12,2,2.
        Frame = QMargins(qRound(Sides[0] / Ratio), qRound(Sides[2] / Ratio), qRound(Sides[1] / Ratio),
                         qRound(Sides[3] / Ratio));
    }
    std::free(Reply);
    return Frame;
}

QRect FrameGeometry(const QWidget *Window)
{
    if (!Window)
        return {};
    // A manager that takes a window's frame away may leave the report of the frame it had.
    if (Window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return Window->geometry();
    // Otherwise the manager's report comes before Qt's frame, which may lag until the next
    // configure event: geometry 100,100 400x300 with margins 2,12,2,2 gives 98,88 404x314.
    if (const std::optional<QMargins> Frame = ReportedFrame(Window))
        return Window->geometry().marginsAdded(*Frame);
    return Window->frameGeometry();
}

bool IsFrameReport(const QByteArray &EventType, const void *Message)
{
    if (EventType != "xcb_generic_event_t" || !Message)
        return false;
    const auto *Event = static_cast<const xcb_generic_event_t *>(Message);
    // Masking with 0x7F drops the bit that marks a sent event, so a notice sent by another client
    // counts like the server's own.
    if ((Event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *Notify = static_cast<const xcb_property_notify_event_t *>(Message);
    xcb_connection_t *Connection = XServerConnection();
    // Only a new value counts; a deleted frame property is no report.
    return Connection && Notify->state == XCB_PROPERTY_NEW_VALUE && Notify->atom == FrameExtents.Of(Connection);
}

bool MoveClientTo(const QWidget *Window, const QPoint &Place)
{
    xcb_connection_t *Connection = XServerConnection();
    const xcb_window_t Id = WindowOf(Window);
    // The manager's supported list is read on every call, a blocking round trip, before anything
    // is sent.
    if (!Connection || !Id || !ManagerTakes(Connection, MoveResizeWindow.Of(Connection)))
        return false;
    xcb_client_message_event_t Request{};
    Request.response_type = XCB_CLIENT_MESSAGE;
    Request.format = 32;
    Request.window = Id;
    Request.type = MoveResizeWindow.Of(Connection);
    // The place is the client area's own (static gravity); x and y given; asked by an application.
    Request.data.data32[0] = XCB_GRAVITY_STATIC | 1u << 8 | 1u << 9 | 1u << 12;
    Request.data.data32[1] = uint32_t(Place.x());
    Request.data.data32[2] = uint32_t(Place.y());
    // Client messages meant for the window manager go to the root with both substructure masks,
    // where the manager listens.
    xcb_send_event(Connection, false, RootWindow(Connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&Request));
    // Flushed now, as no reply follows that would push the request out.
    xcb_flush(Connection);
    return true;
}

bool ReportsPlaces(const QWidget *Window) { return XServerConnection() && WindowOf(Window); }

std::optional<QRect> ReportedPlace(const QWidget *Window, const QByteArray &EventType, const void *Message)
{
    xcb_connection_t *Connection = XServerConnection();
    const xcb_window_t Id = WindowOf(Window);
    if (EventType != "xcb_generic_event_t" || !Message || !Connection || !Id)
        return std::nullopt;
    const auto *Event = static_cast<const xcb_generic_event_t *>(Message);
    if ((Event->response_type & 0x7F) != XCB_CONFIGURE_NOTIFY)
        return std::nullopt;
    const auto *Notify = static_cast<const xcb_configure_notify_event_t *>(Message);
    // A notice about any other window, such as the frame holding this one, is not this window's
    // place.
    if (Notify->window != Id)
        return std::nullopt;
    // The window manager's own notice gives the place on the screen; the server's gives it inside the frame.
    QPoint Place(Notify->x, Notify->y);
    if (!(Event->response_type & 0x80)) {
        // One more round trip; if it fails, the event reports nothing.
        const std::optional<QPoint> OnScreen = PlaceOnScreen(Connection, Id);
        if (!OnScreen)
            return std::nullopt;
        Place = *OnScreen;
    }
    // In Qt's pixels: at ratio 1.25, the server's place 501,401 becomes
    // qRound(400.8),qRound(320.8) = 401,321.
    const qreal Ratio = Window->devicePixelRatioF();
    return QRect(qRound(Place.x() / Ratio), qRound(Place.y() / Ratio), qRound(Notify->width / Ratio),
                 qRound(Notify->height / Ratio));
}

std::optional<QPoint> ServerClientPlace(const QWidget *Window)
{
    xcb_connection_t *Connection = XServerConnection();
    const xcb_window_t Id = WindowOf(Window);
    if (!Connection || !Id)
        return std::nullopt;
    // No division by the pixel ratio, unlike ReportedPlace: the server's exact pixels.
    return PlaceOnScreen(Connection, Id);
}
