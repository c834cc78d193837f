// Leak reports to ignore in address-sanitizer builds. OpenImageIO 2.4's PNG reader fetches its error text into a
// std::string and then libpng longjmps out of the callback, so that string is never freed when a corrupt PNG is
// read. The leak is inside the library; the tool reads such files on purpose in its tests.

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:OpenImageIO_v2_4::ImageInput::geterror\n";
}

// Keeps the tool's error output to its one line in these builds too.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
