// Copying out of a file mapping that another program may shorten.
#pragma once

#include <cstddef>

namespace tables {

// Copies n bytes from a shared mapping of a file. When the file was cut
// shorter behind the mapping's back (another program packed or truncated it),
// touching the lost pages raises SIGBUS; here that ends the copy and answers
// false, so the caller reads the file the plain way and sees it as it now is.
// A SIGBUS anywhere else goes on to the handler that was there before.
bool CopyFromMapping(void* to, const void* from, size_t n);

// Runs work(context), which reads a shared mapping in place, with the same guard: false
// when the file was cut behind the mapping and work was stopped at the lost page. work
// must hold nothing that needs cleaning up at the moment it touches mapped bytes (it is
// left by a jump). Guards nest: a copy inside work has its own.
bool ReadMappingInPlace(void (*work)(void*), void* context);

}  // namespace tables
