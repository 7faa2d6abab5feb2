// Fontconfig keeps the patterns it matched for pango in caches that live as long
// as the process and are never freed; the leak checker is told so here, in code
// (not through the environment), for the test programs that lay text out.
// Only allocations made by fontconfig itself are covered.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
