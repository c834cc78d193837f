#pragma once
// The editor's page (HTML, CSS, JavaScript), compiled into the tool from the plain files in page/.

#include <cstddef>
#include <string_view>

struct PageFile {
  const char* name;         // "index.html"
  const char* contentType;  // "text/html; charset=utf-8"
  const unsigned char* bytes;
  std::size_t size;
};

// nullptr for names the page does not have.
const PageFile* FindPageFile(std::string_view name);
