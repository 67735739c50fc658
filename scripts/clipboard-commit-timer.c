// Times one commit of a screenshot tool: sends the commit (a key or a button release through
// XTEST, or starting a command such as `flameshot full -c`), then waits until a new owner of the
// CLIPBOARD offers image/png and its bytes have all arrived. Prints "<offered ms> <received ms>
// <bytes>" measured from the commit, or "timeout".
//
//     clipboard-commit-timer key Return|ctrl+c|...   or   clipboard-commit-timer release
//     clipboard-commit-timer run COMMAND [ARGUMENT ...]
//
// Built and run by scripts/compare-region-copy and scripts/compare-capture-clipboard-8k.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Waits for the next event of `type` on `window` (any window when 0), up to `deadline`.
static int next_event(Display* display, XEvent* event, int type, double deadline)
{
    while (now_ms() < deadline) {
        while (XPending(display)) {
            XNextEvent(display, event);
            if (event->type == type) return 1;
        }
        struct timespec pause = {0, 200000};
        nanosleep(&pause, NULL);
    }
    return 0;
}

static void send_commit(Display* display, int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "run") == 0) {
        // The command's own output goes nowhere; it is left to run on (a tool may stay to serve).
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        return;
    }
    if (argc >= 3 && strcmp(argv[1], "key") == 0) {
        // "ctrl+c": modifiers down in order, keys up in reverse.
        char spec[256];
        snprintf(spec, sizeof spec, "%s", argv[2]);
        KeyCode codes[8];
        int count = 0;
        for (char* name = strtok(spec, "+"); name && count < 8; name = strtok(NULL, "+")) {
            if (strcmp(name, "ctrl") == 0) name = "Control_L";
            if (strcmp(name, "shift") == 0) name = "Shift_L";
            codes[count++] = XKeysymToKeycode(display, XStringToKeysym(name));
        }
        for (int i = 0; i < count; ++i)
            XTestFakeKeyEvent(display, codes[i], True, CurrentTime);
        for (int i = count - 1; i >= 0; --i)
            XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
    } else {
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    XFlush(display);
}

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no display\n");
        return 2;
    }
    int fixes_event = 0, fixes_error = 0;
    if (!XFixesQueryExtension(display, &fixes_event, &fixes_error)) {
        fprintf(stderr, "no XFIXES\n");
        return 2;
    }
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom png = XInternAtom(display, "image/png", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    const Atom property = XInternAtom(display, "COMMIT_TIMER", False);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboard,
                               XFixesSetSelectionOwnerNotifyMask);
    XSync(display, False);
    while (XPending(display)) {
        XEvent drop;
        XNextEvent(display, &drop);
    }

    const double started = now_ms();
    const double deadline = started + 20000;
    send_commit(display, argc, argv);

    double offered = -1;
    XEvent event;
    while (offered < 0) {
        if (!next_event(display, &event, fixes_event + XFixesSelectionNotify, deadline)) {
            puts("timeout");
            return 1;
        }
        // A new owner: does it offer a PNG? (Tools may own the clipboard before the picture is in.)
        for (double retry_until = now_ms() + 5000; offered < 0 && now_ms() < retry_until;) {
            XConvertSelection(display, clipboard, targets, property, window, CurrentTime);
            XFlush(display);
            if (!next_event(display, &event, SelectionNotify, deadline)) break;
            if (event.xselection.property == None) break;
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = NULL;
            XGetWindowProperty(display, window, property, 0, 4096, True, AnyPropertyType, &type, &format, &items,
                               &after, &data);
            for (unsigned long i = 0; data && format == 32 && i < items; ++i)
                if (((Atom*)data)[i] == png) offered = now_ms() - started;
            if (data) XFree(data);
            if (offered < 0) break;
        }
    }

    // The bytes themselves, INCR or whole.
    XConvertSelection(display, clipboard, png, property, window, CurrentTime);
    XFlush(display);
    if (!next_event(display, &event, SelectionNotify, deadline) || event.xselection.property == None) {
        puts("timeout");
        return 1;
    }
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = NULL;
    XGetWindowProperty(display, window, property, 0, 0x7fffffff, True, AnyPropertyType, &type, &format, &items,
                       &after, &data);
    long bytes = 0;
    int is_png = 0;
    if (type == incr) {
        if (data) XFree(data);
        for (;;) {
            if (!next_event(display, &event, PropertyNotify, deadline)) {
                puts("timeout");
                return 1;
            }
            if (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue) continue;
            data = NULL;
            XGetWindowProperty(display, window, property, 0, 0x7fffffff, True, AnyPropertyType, &type, &format,
                               &items, &after, &data);
            if (bytes == 0 && items >= 4 && data && memcmp(data + 1, "PNG", 3) == 0) is_png = 1;
            if (data) XFree(data);
            if (items == 0) break;
            bytes += (long)items;
        }
    } else {
        bytes = (long)items;
        is_png = items >= 4 && data && memcmp(data + 1, "PNG", 3) == 0;
        if (data) XFree(data);
    }
    const double received = now_ms() - started;
    if (!is_png) {
        puts("notpng");
        return 1;
    }
    printf("%.1f %.1f %ld\n", offered, received, bytes);
    XCloseDisplay(display);
    return 0;
}
