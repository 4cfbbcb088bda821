/*
 * Builds one-line messages that name a file and writes them straight to standard error, past any
 * buffer. The two builders only return text; WriteErrorLine adds the line feed, so their results
 * carry none of their own.
 */
#include "headless/diagnostics.h"

#include <unistd.h>
#include <cerrno>
#include <string>

#include "files/program_file.h"
#include "platform/utf8.h"

namespace vz::headless {

void WriteErrorLine(std::string_view message) {
  std::string line(message);
  line.push_back('\n');
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero ends the loop like an error does: `done` would not advance, and retrying could spin
    // forever.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string FileLineMessage(std::u16string_view file, int position, std::u16string_view text) {
  // The name as the file system knows it, so that an editor opens the same file.
  std::string message = FileSystemName(file);
  if (position > 0) message.append(":").append(std::to_string(position));
  return message.append(": ").append(EncodeUtf8(text));
}

std::string FileFailureMessage(std::u16string_view file, std::string_view reason) {
  return "voroveze: " + FileSystemName(file) + ": " + std::string(reason);
}

} // namespace vz::headless
