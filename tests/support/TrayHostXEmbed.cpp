// The X11 side of tray_host: a system tray manager as the XEmbed tray specification has it.

#include <X11/Xlib.h>

#include <cstdio>

int ServeXEmbed()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::printf("cannot open display %s\n", XDisplayName(nullptr));
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    const Atom opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    const Window tray = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, tray, CurrentTime);
    // Tells the clients that a tray manager is here.
    XEvent announce {};
    announce.xclient.type = ClientMessage;
    announce.xclient.window = root;
    announce.xclient.message_type = XInternAtom(display, "MANAGER", False);
    announce.xclient.format = 32;
    announce.xclient.data.l[0] = CurrentTime;
    announce.xclient.data.l[1] = static_cast<long>(selection);
    announce.xclient.data.l[2] = static_cast<long>(tray);
    XSendEvent(display, root, False, StructureNotifyMask, &announce);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        // data.l[1] 0: SYSTEM_TRAY_REQUEST_DOCK, data.l[2] the icon's window
        if (event.type == ClientMessage && event.xclient.message_type == opcode && event.xclient.data.l[1] == 0) {
            std::printf("dock %ld\n", event.xclient.data.l[2]);
            std::fflush(stdout);
        }
    }
}
