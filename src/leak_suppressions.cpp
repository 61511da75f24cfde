// Allocations that LeakSanitizer must not count as leaks: the desktop's
// message bus library, which Qt's accessibility bridge loads, keeps a buffer for the life of the
// process. Read only by sanitizer builds; elsewhere nothing calls it.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
