/* xdnd-drop PATH: drops the file PATH, as a file manager does, on the
 * window under the pointer, through the X drag-and-drop protocol (XDND),
 * offering it as text/uri-list for copying. Exits 0 once the target has
 * taken the drop, 1 when it refused it or did not answer. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

/* Plays the source side of one XDND drag in a single pass. Target finds the window, then main
   claims the selection and sends enter and position, and NextEvent feeds the loop that answers
   what comes back. The first status decides between leave and drop, the target fetches the URI
   through a selection request, and its finished message ends the run. The connection and the atoms
   are shared by the helpers, so main fills them before calling any. */
static Display* display;
static Atom aware, enter, position, status, drop, finished, leave, selection, copy, uriList;

/* The window under the pointer that takes drops, and its XDND version. */
static Window Target(int* x, int* y, long* version)
{
    Window root = DefaultRootWindow(display), window = root, child, ignored;
    int wx, wy;
    unsigned mask;
    XQueryPointer(display, root, &ignored, &child, x, y, &wx, &wy, &mask);
    /* Walks down from the root one child at a time, so the outermost window carrying the property
       wins. A window manager's frame without it is passed through. */
    while (child) {
        window = child;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = NULL;
        /* A window without the property still yields Success, with a count of 0, so the count is
           tested too. */
        if (XGetWindowProperty(display, window, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success && data && count == 1) {
            *version = *(long*)data;
            XFree(data);
            return window;
        }
        if (data)
            XFree(data);
        /* Both coordinate pairs land in wx and wy, so x and y keep the root position of the first
           query, which the position message needs. */
        XQueryPointer(display, window, &ignored, &child, &wx, &wy, &wx, &wy, &mask);
    }
    return None;
}

static void Send(Window target, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

/* The next event, or 0 after the deadline. */
static int NextEvent(XEvent* event, time_t deadline)
{
    /* XPending comes before select because Xlib may already have read events into its own queue,
       where the socket no longer shows them. It also means that a waiting event is returned even
       after the deadline. */
    while (!XPending(display)) {
        if (time(NULL) > deadline)
            return 0;
        fd_set fds;
        /* select overwrites the set and may change the timeout, so both are rebuilt each round. */
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        struct timeval wait = {0, 100000};
        select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &wait);
    }
    XNextEvent(display, event);
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: xdnd-drop PATH\n");
        return 2;
    }
    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xdnd-drop: no display\n");
        return 1;
    }
    aware = XInternAtom(display, "XdndAware", False);
    enter = XInternAtom(display, "XdndEnter", False);
    position = XInternAtom(display, "XdndPosition", False);
    status = XInternAtom(display, "XdndStatus", False);
    drop = XInternAtom(display, "XdndDrop", False);
    finished = XInternAtom(display, "XdndFinished", False);
    leave = XInternAtom(display, "XdndLeave", False);
    selection = XInternAtom(display, "XdndSelection", False);
    copy = XInternAtom(display, "XdndActionCopy", False);
    uriList = XInternAtom(display, "text/uri-list", False);

    /* The path as a file URI, its bytes outside the unreserved ones escaped. */
    const char* path = argv[1];
    char* uri = malloc(strlen(path) * 3 + 16);
    char* out = uri + sprintf(uri, "file://");
    for (const unsigned char* p = (const unsigned char*)path; *p; ++p) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || strchr("/-._~", *p))
            *out++ = (char)*p;
        else
            out += sprintf(out, "%%%02X", *p);
    }
    strcpy(out, "\r\n");

    int x, y;
    long version = 0;
    Window target = Target(&x, &y, &version);
    if (!target) {
        fprintf(stderr, "xdnd-drop: no window that takes drops under the pointer\n");
        return 1;
    }
    if (version > 5)
        version = 5;
    Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    /* Claimed before the first message, since the target may ask for the data as soon as it hears
       of the drag. */
    XSetSelectionOwner(display, selection, source, CurrentTime);
    /* The version sits in the top byte, so 5 gives 0x05000000. Bit 0 stays clear: the types are
       all in the last three fields. */
    Send(target, enter, (long)source, version << 24, (long)uriList, None, None);
    /* Root coordinates packed in one value: x 100, y 50 gives 0x00640032. */
    Send(target, position, (long)source, 0, ((long)x << 16) | y, CurrentTime, (long)copy);

    const time_t deadline = time(NULL) + 10;
    int accepted = -1;
    XEvent event;
    while (NextEvent(&event, deadline)) {
        /* Only the first status counts; later ones match no branch, so the drop is sent once. */
        if (event.type == ClientMessage && event.xclient.message_type == status && accepted < 0) {
            accepted = (event.xclient.data.l[1] & 1) != 0;
            if (!accepted) {
                Send(target, leave, (long)source, 0, 0, 0, 0);
                fprintf(stderr, "xdnd-drop: the window refused the drop\n");
                return 1;
            }
            Send(target, drop, (long)source, 0, CurrentTime, 0, 0);
        } else if (event.type == SelectionRequest) {
            XSelectionRequestEvent* request = &event.xselectionrequest;
            XEvent reply;
            memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request->requestor;
            reply.xselection.selection = request->selection;
            reply.xselection.target = request->target;
            reply.xselection.time = request->time;
            /* None tells the requestor that the conversion was refused, and stands for any type
               but the URI list. */
            reply.xselection.property = None;
            if (request->target == uriList) {
                XChangeProperty(display, request->requestor, request->property, uriList, 8, PropModeReplace,
                                (unsigned char*)uri, (int)strlen(uri));
                reply.xselection.property = request->property;
            }
            /* Sent after the property is written, so the data is there when the requestor is
               notified. */
            XSendEvent(display, request->requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
            return 0;
        }
    }
    fprintf(stderr, "xdnd-drop: the window did not answer\n");
    return 1;
}
