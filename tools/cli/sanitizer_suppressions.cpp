// What the sanitizers are to ignore in the third-party image libraries, which are not built with them.
//
// Address sanitizer: OpenImageIO 2.4's PNG reader fetches its error text into a std::string and then libpng
// longjmps out of the callback, so that string is never freed when a corrupt PNG is read. The tool reads such
// files on purpose (and its tests do), and the leak is the library's.
//
// Thread sanitizer: OpenImageIO and OpenEXR run their own thread pools, whose synchronisation the sanitizer cannot
// see in uninstrumented libraries, so it reports races inside them. The tool's shading threads never call them.

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:OpenImageIO_v2_4::ImageInput::geterror\n";
}

// Keeps the tool's error output to its one line in these builds too.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:libOpenImageIO_Util.so\n"
         "race:libOpenImageIO.so\n"
         "race:libOpenEXR\n"
         "race:libIlmThread\n"
         "called_from_lib:libOpenImageIO_Util.so\n"
         "called_from_lib:libOpenImageIO.so\n";
}

extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() { return "print_suppressions=0"; }
#endif
