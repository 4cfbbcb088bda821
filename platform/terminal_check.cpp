/*
 * Puts the question to node's tty module under Emscripten and to isatty elsewhere.
 */
#include "platform/terminal_check.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <unistd.h>
#endif

namespace vz::platform {

#if defined(__EMSCRIPTEN__)
namespace {
EM_JS(int, NodeIsTerminal, (int fd), { return require('tty').isatty(fd) ? 1 : 0; });
} // namespace

bool IsTerminal(int fd) { return NodeIsTerminal(fd) != 0; }
#else
// isatty also gives 0 for a bad descriptor, which so counts as no terminal.
bool IsTerminal(int fd) { return ::isatty(fd) == 1; }
#endif

} // namespace vz::platform
