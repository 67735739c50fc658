// Leaks that the leak checker of the sanitizer builds reports in libraries the program does not own:
// caches that live until the process ends. Compiled into every test program.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           // Qt's font engines and glyph caches.
           "leak:libQt6Gui\n"
           // What Qt allocates for itself through its core library. Qt is built without frame
           // pointers, so the fast unwinder stops at Qt's first frame: a cache that Qt Gui fills
           // through Qt Core shows as Qt Core's alone (and leaked now and then at exit, as the
           // threads of the process end in one order or another). An object this program allocates
           // itself keeps its own frames and is still reported.
           "leak:libQt6Core\n"
           "leak:libfreetype\n"
           "leak:libharfbuzz\n"
           // The sound server client that Qt Multimedia keeps for the process.
           "leak:libpulse\n";
}
