#pragma once
// A picture's float buffer sized with its pages already in memory. A fresh buffer of a 4K float picture is tens of
// thousands of pages, and the zeroing that sizing a vector does takes each of them as a fault on one thread, which
// costs more than decoding the file into it; the kernel maps them in far faster when asked for the range at once,
// on a few threads.

#include <cstddef>
#include <vector>

// `pixels` resized to `count` floats as resize does (the new ones zero); a large empty buffer has its pages mapped in
// on up to `threads` threads first. Throws std::bad_alloc as resize does.
void ResizeFaultedIn(std::vector<float>& pixels, std::size_t count, int threads);
