/*
 * Frames the top-level windows of an X display from a second client connection. Start claims the
 * root's redirect right and then launches the thread in which Run answers map, configure, unmap
 * and destroy events, keeping a client-to-frame map that only this thread touches. Border, Title,
 * Root and Connection are set before the thread begins and not changed afterwards; the atomic
 * Stopping is the one member written while it runs. The destructor raises that flag, joins the
 * thread, which hands the clients back to the root, and closes the connection last.
 */
#include "fake_window_manager.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <poll.h>

namespace
{
// Owns one xcb reply, which xcb allocates with malloc and leaves to the caller to free. A failed
// request gives null: Data must be tested before use, while freeing it stays harmless.
template <typename T> struct Reply
{
    explicit Reply(T *Value) : Data(Value) {}
    ~Reply() { std::free(Data); }
    T *Data;
};

// What the window manager tells a client of its place (ICCCM 4.1.5): its
// position on the root, its size.
void SendConfigure(xcb_connection_t *Connection, xcb_window_t Window, int X, int Y, int Width, int Height)
{
    xcb_configure_notify_event_t Event = {};
    Event.response_type = XCB_CONFIGURE_NOTIFY;
    Event.event = Window;
    Event.window = Window;
    Event.above_sibling = XCB_NONE;
    Event.x = int16_t(X);
    Event.y = int16_t(Y);
    Event.width = uint16_t(Width);
    Event.height = uint16_t(Height);
    xcb_send_event(Connection, 0, Window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<char const *>(&Event));
}

// The client's win_gravity (WM_NORMAL_HINTS, ICCCM 4.1.2.3): with static
// gravity a position asked for is the client's own, else (north-west) the
// frame's.
bool StaticGravity(xcb_connection_t *Connection, xcb_window_t Window)
{
    // WM_SIZE_HINTS is 18 fields of 32 bits: the flags come first and win_gravity last, hence
    // indexes 0 and 17. The gravity counts only when its flag bit is set. A missing or shorter
    // property is taken as north-west.
    uint32_t const WinGravityFlag = 1 << 9;
    Reply<xcb_get_property_reply_t> const Hints(xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, Window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr));
    if (Hints.Data == nullptr || xcb_get_property_value_length(Hints.Data) < int(18 * sizeof(uint32_t)))
        return false;
    auto const *Values = static_cast<uint32_t const *>(xcb_get_property_value(Hints.Data));
    return (Values[0] & WinGravityFlag) && Values[17] == XCB_GRAVITY_STATIC;
}
}

FakeWindowManager::~FakeWindowManager()
{
    // The flag must be up before the join, or Run would not leave its loop. The connection is
    // closed after the join because the thread uses it to the end.
    Stopping = true;
    if (Thread.joinable())
        Thread.join();
    // xcb_connect returns an object even when it fails, so a failed Start leaves one to release
    // here; it is null only if Start was not called.
    if (Connection != nullptr)
        xcb_disconnect(Connection);
}

bool FakeWindowManager::Start(int FrameBorder, int FrameTitle)
{
    Border = FrameBorder;
    Title = FrameTitle;
    int Screen = 0;
    Connection = xcb_connect(nullptr, &Screen);
    if (xcb_connection_has_error(Connection))
        return false;
    // xcb_connect gives the number of the default screen, and its root is found by stepping
    // through the list that many times.
    xcb_screen_iterator_t It = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int i = 0; i < Screen; ++i)
        xcb_screen_next(&It);
    Root = It.data->root;
    // Only one client may redirect the root's children: the manager.
    uint32_t const Mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked form makes the refusal visible here: the server answers with an error if another
    // client already holds the redirect right on this root.
    xcb_void_cookie_t const Cookie = xcb_change_window_attributes_checked(Connection, Root, XCB_CW_EVENT_MASK, &Mask);
    if (xcb_generic_error_t *Error = xcb_request_check(Connection, Cookie))
    {
        std::free(Error);
        return false;
    }
    // Started last, so the thread sees Root, Border and Title complete without a lock.
    Thread = std::thread([this]() { Run(); });
    return true;
}

void FakeWindowManager::Run()
{
    std::map<xcb_window_t, xcb_window_t> Frames; // client -> its frame
    // Gives XCB_NONE, which is 0, for a window without a frame, so the result can be tested
    // directly as a condition.
    auto const FrameOf = [&Frames](xcb_window_t Client) {
        auto const It = Frames.find(Client);
        return It == Frames.end() ? xcb_window_t(XCB_NONE) : It->second;
    };
    int const Fd = xcb_get_file_descriptor(Connection);
    while (!Stopping && !xcb_connection_has_error(Connection))
    {
        // The queue is emptied before any sleep: waiting for a reply further down may read events
        // off the socket, and poll() would not report those.
        xcb_generic_event_t *Event = xcb_poll_for_event(Connection);
        if (Event == nullptr)
        {
            // The wait is limited to 20 ms so that Stopping is noticed even when no event comes.
            pollfd Wait = {Fd, POLLIN, 0};
            ::poll(&Wait, 1, 20);
            continue;
        }
        // The top bit only marks events sent by another client. Errors of unchecked requests
        // arrive here too, with type 0, and fall to the default case.
        switch (Event->response_type & ~0x80)
        {
        case XCB_MAP_REQUEST:
        {
            xcb_window_t const Client = reinterpret_cast<xcb_map_request_event_t *>(Event)->window;
            // A client that was unmapped keeps its frame, so mapping it again only shows both
            // windows.
            if (xcb_window_t const Frame = FrameOf(Client))
            {
                xcb_map_window(Connection, Client);
                xcb_map_window(Connection, Frame);
                break;
            }
            Reply<xcb_get_geometry_reply_t> const Geometry(
                xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Client), nullptr));
            if (Geometry.Data == nullptr)
                break;
            // The frame goes where the client asked to be; the client sits in it.
            bool const Static = StaticGravity(Connection, Client);
            // With Border 4 and Title 20, a static client asking for 100,100 gets its frame at
            // 96,80 and is told 100,100. With north-west gravity the frame is at 100,100 and the
            // client is told 104,120.
            int const X = Geometry.Data->x - (Static ? Border : 0), Y = Geometry.Data->y - (Static ? Title : 0);
            int const Width = Geometry.Data->width, Height = Geometry.Data->height;
            xcb_window_t const Frame = xcb_generate_id(Connection);
            // Values go in the order of their mask bits. The redirect on the frame is needed
            // because the client becomes its child: later map and configure requests are reported
            // to the parent's listener, no longer through the root.
            uint32_t const Values[] = {0x404850,
                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
            xcb_create_window(Connection, XCB_COPY_FROM_PARENT, Frame, Root, int16_t(X), int16_t(Y),
                              uint16_t(Width + 2 * Border), uint16_t(Height + Title + Border), 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                              XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, Values);
            // Back on the root if this connection ends first.
            xcb_change_save_set(Connection, XCB_SET_MODE_INSERT, Client);
            xcb_reparent_window(Connection, Client, Frame, int16_t(Border), int16_t(Title));
            // The client is mapped inside its still hidden frame, so both appear together.
            xcb_map_window(Connection, Client);
            xcb_map_window(Connection, Frame);
            Frames[Client] = Frame;
            SendConfigure(Connection, Client, X + Border, Y + Title, Width, Height);
            break;
        }
        case XCB_CONFIGURE_REQUEST:
        {
            auto const *Request = reinterpret_cast<xcb_configure_request_event_t *>(Event);
            xcb_window_t const Frame = FrameOf(Request->window);
            if (Frame == XCB_NONE)
            {
                // Not framed (yet): as asked.
                uint32_t Values[7];
                int Count = 0;
                // The server reads one value per set bit, from the lowest bit up, so the order of
                // these tests must stay as it is.
                uint16_t const Mask = Request->value_mask;
                if (Mask & XCB_CONFIG_WINDOW_X)
                    Values[Count++] = uint32_t(Request->x);
                if (Mask & XCB_CONFIG_WINDOW_Y)
                    Values[Count++] = uint32_t(Request->y);
                if (Mask & XCB_CONFIG_WINDOW_WIDTH)
                    Values[Count++] = Request->width;
                if (Mask & XCB_CONFIG_WINDOW_HEIGHT)
                    Values[Count++] = Request->height;
                if (Mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
                    Values[Count++] = Request->border_width;
                if (Mask & XCB_CONFIG_WINDOW_SIBLING)
                    Values[Count++] = Request->sibling;
                if (Mask & XCB_CONFIG_WINDOW_STACK_MODE)
                    Values[Count++] = Request->stack_mode;
                xcb_configure_window(Connection, Request->window, Mask, Values);
                break;
            }
            // Fields missing from the request keep their current value: the size comes from the
            // client, the position from the frame, since the client's own x and y are only its
            // offset in the frame.
            Reply<xcb_get_geometry_reply_t> const Client(
                xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Request->window), nullptr));
            Reply<xcb_get_geometry_reply_t> const Outer(
                xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Frame), nullptr));
            if (Client.Data == nullptr || Outer.Data == nullptr)
                break;
            uint16_t const Mask = Request->value_mask;
            int const Width = (Mask & XCB_CONFIG_WINDOW_WIDTH) ? Request->width : Client.Data->width;
            int const Height = (Mask & XCB_CONFIG_WINDOW_HEIGHT) ? Request->height : Client.Data->height;
            bool const Static = StaticGravity(Connection, Request->window);
            int const X = (Mask & XCB_CONFIG_WINDOW_X) ? Request->x - (Static ? Border : 0) : Outer.Data->x;
            int const Y = (Mask & XCB_CONFIG_WINDOW_Y) ? Request->y - (Static ? Title : 0) : Outer.Data->y;
            uint32_t const FrameValues[] = {uint32_t(X), uint32_t(Y), uint32_t(Width + 2 * Border),
                                            uint32_t(Height + Title + Border)};
            xcb_configure_window(Connection, Frame,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 FrameValues);
            // The offset is written again each time, so a client cannot move within its frame.
            uint32_t const ClientValues[] = {uint32_t(Border), uint32_t(Title), uint32_t(Width), uint32_t(Height)};
            xcb_configure_window(Connection, Request->window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 ClientValues);
            SendConfigure(Connection, Request->window, X + Border, Y + Title, Width, Height);
            break;
        }
        case XCB_UNMAP_NOTIFY:
            // Unmapping a frame is reported here as well, but a frame is not a key of the map and
            // is ignored.
            if (xcb_window_t const Frame = FrameOf(reinterpret_cast<xcb_unmap_notify_event_t *>(Event)->window))
                xcb_unmap_window(Connection, Frame);
            break;
        case XCB_DESTROY_NOTIFY:
        {
            xcb_window_t const Client = reinterpret_cast<xcb_destroy_notify_event_t *>(Event)->window;
            if (xcb_window_t const Frame = FrameOf(Client))
            {
                xcb_destroy_window(Connection, Frame);
                Frames.erase(Client);
            }
            break;
        }
        default:
            break;
        }
        std::free(Event);
        xcb_flush(Connection);
    }
    // The clients go back to the root where they are.
    for (auto const &Framed : Frames)
    {
        // The client's origin is translated to root coordinates while it is still framed, so that
        // it keeps its place on the screen; without a reply it goes to 0,0.
        Reply<xcb_translate_coordinates_reply_t> const At(xcb_translate_coordinates_reply(
            Connection, xcb_translate_coordinates(Connection, Framed.first, Root, 0, 0), nullptr));
        xcb_reparent_window(Connection, Framed.first, Root, At.Data ? At.Data->dst_x : 0, At.Data ? At.Data->dst_y : 0);
        // Only after the reparenting: destroying a window destroys its children too.
        xcb_destroy_window(Connection, Framed.second);
    }
    xcb_flush(Connection);
}
