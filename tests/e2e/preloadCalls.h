#pragma once

// What the libraries preloaded into the program under test share: the call
// each one stands in front of, and the mode argument of an open call.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/types.h>

// The next definition of `name` after this library, in `pointer`, through a
// union: ISO C has no cast from an object pointer to a function pointer.
#define RESOLVE(pointer, name)                                                                                         \
  do {                                                                                                                 \
    if ((pointer) == NULL) {                                                                                           \
      const union {                                                                                                    \
        void* object;                                                                                                  \
        __typeof__(pointer) function;                                                                                  \
      } next = {dlsym(RTLD_NEXT, name)};                                                                               \
      (pointer) = next.function;                                                                                       \
    }                                                                                                                  \
  } while (0)

static mode_t modeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, unsigned int) : 0;
}

// The mode argument of an open call that creates; va_start has to stand in
// the variadic function itself.
#define TAKE_MODE(flags, mode)                                                                                         \
  va_list arguments;                                                                                                   \
  va_start(arguments, flags);                                                                                          \
  const mode_t mode = modeArgument(flags, arguments);                                                                  \
  va_end(arguments)
