// Leaks that the leak checker of the sanitizer builds reports in libraries the program does not own:
// caches that live until the process ends. Compiled into every test program.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           // Qt's font engines and glyph caches.
           "leak:libQt6Gui\n"
           "leak:libfreetype\n"
           "leak:libharfbuzz\n"
           // The sound server client that Qt Multimedia keeps for the process.
           "leak:libpulse\n";
}
