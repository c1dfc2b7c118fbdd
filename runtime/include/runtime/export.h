// What libruntime.so shows to its callers. The library is built with hidden
// visibility, so only what a public header declares between RT_API_BEGIN and
// RT_API_END (or marks RT_API) is exported; the window manager, the painter,
// the drivers and the other internals stay inside and cannot be linked to by
// mistake.
#pragma once

#define RT_API __attribute__((visibility("default")))
#define RT_API_BEGIN _Pragma("GCC visibility push(default)")
#define RT_API_END _Pragma("GCC visibility pop")
