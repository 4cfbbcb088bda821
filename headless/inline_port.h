// The headless face's UI port. The session's interpreter runs on the face's
// only thread, and each input request is answered where the interpreter makes
// it: what was printed goes out, then key presses from standard input go to the
// keyboard logic until the request is answered. When standard input runs out,
// or standard output has failed, the request stops the session instead.
#pragma once

#include "control/session.h"
#include "control/ui_port.h"
#include "headless/key_stream.h"
#include "headless/output_flusher.h"
#include "headless/output_writer.h"
#include "headless/transcript_surface.h"

namespace vz::headless {

class InlinePort final : public UiPort {
public:
  // terminal: standard input is a terminal, which has shown the typed
  // characters already (only scripted ones go into the transcript).
  InlinePort(KeyStream& keys, TranscriptSurface& surface, const OutputWriter& out, OutputFlusher& flusher,
             bool terminal)
      : keys_(keys), surface_(surface), out_(out), flusher_(flusher), terminal_(terminal) {}

  // The session whose requests this port answers; before it runs.
  void Attach(Session& session) { session_ = &session; }

  void PostInputRequest(InputKind kind) override;
  // Only a command injection posts a character, and this face injects none.
  void PostChar(char16_t) override {}
  // The session runs on the caller's thread, whose return is the end.
  void PostClose() override {}

  // Whether a request stopped the session (standard input ran out, or standard
  // output had failed).
  bool StoppedAtRequest() const { return stopped_; }

private:
  KeyStream& keys_;
  TranscriptSurface& surface_;
  const OutputWriter& out_;
  OutputFlusher& flusher_;
  const bool terminal_;
  Session* session_ = nullptr;
  bool stopped_ = false;
};

} // namespace vz::headless
