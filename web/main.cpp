// The web face's entry points: main starts the session, and the page calls the
// functions below (site/page.js) from its own events. Every one of them
// runs on the browser's main thread, the UI thread.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web/key_map.h"
#include "web/web_face.h"

namespace {

// The page's side of each call (site/page.js defines Module.vz*).
// clang-format off
EM_JS(void, PageScheduleDrain, (), { Module.vzScheduleDrain(); });
EM_JS(void, PageBlinkTimer, (int on), { Module.vzBlinkTimer(on); });
EM_JS(void, PageRefuse, (const char16_t* text), { Module.vzRefuse(UTF16ToString(text)); });
EM_JS(void, PageStoreFile, (unsigned request, const char* name, const unsigned char* bytes, int length), {
  Module.vzStoreFile(request, UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, PageEnded, (), { Module.vzEnded(); });
EM_JS(void, PageAskAboutChanges, (), { Module.vzAskAboutChanges(); });
EM_JS(void, PageDebugChanged, (), { Module.vzDebugChanged(); });
// clang-format on

void ScheduleDrainOnMainThread() { PageScheduleDrain(); }

// Asks the page for a drain from its event loop. On the main thread the page
// only schedules it; from the interpreter thread the request is queued to the
// main thread, whose event loop then schedules it the same way.
void Wake() {
  if (emscripten_is_main_runtime_thread()) {
    PageScheduleDrain();
  } else {
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, &ScheduleDrainOnMainThread);
  }
}

void StartStoreOnMainThread(unsigned request);

// The programs' mirror exists before main: the page fills it from its store
// as soon as the runtime is up.
vz::web::BrowserFileSystem& Files() {
  static vz::web::BrowserFileSystem files([](std::uint32_t request) {
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, &StartStoreOnMainThread, request);
  });
  return files;
}

void StartStoreOnMainThread(unsigned request) {
  std::string name;
  std::vector<std::uint8_t> bytes;
  if (Files().StoreRequest(request, name, bytes)) {
    PageStoreFile(request, name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  }
}

std::unique_ptr<vz::web::WebFace> face;
std::u16string screenText;
std::string fileNames;
std::vector<std::uint8_t> fileBytes;

} // namespace

int main() {
  vz::web::PageCalls page{
      .wake = Wake,
      .blinkTimer = [](bool on) { PageBlinkTimer(on ? 1 : 0); },
      .refuse =
          [](std::u16string_view why) {
            const std::u16string text(why);
            PageRefuse(text.c_str());
          },
      .askAboutChanges = PageAskAboutChanges,
      .ended = PageEnded,
      .debugChanged = PageDebugChanged,
  };
  face = std::make_unique<vz::web::WebFace>(std::move(page), Files());
  face->Start();
  return 0; // the page's event loop goes on; the runtime stays
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void vz_drain() { face->DrainEvents(); }
EMSCRIPTEN_KEEPALIVE const vz::web::FrameRecord* vz_frame() { return &face->Frame(); }
EMSCRIPTEN_KEEPALIVE void vz_repaint_all() { face->RepaintAll(); }
EMSCRIPTEN_KEEPALIVE int vz_virtual_key(const char* code, const char* key) { return vz::web::VirtualKeyOf(code, key); }
EMSCRIPTEN_KEEPALIVE void vz_key_held(int virtualKey, int down) { face->SetKeyHeld(virtualKey, down != 0); }
EMSCRIPTEN_KEEPALIVE void vz_release_all_keys() { face->ReleaseAllKeys(); }
EMSCRIPTEN_KEEPALIVE void vz_key_down(int virtualKey) { face->KeyDown(virtualKey); }
EMSCRIPTEN_KEEPALIVE void vz_char(int unit) { face->Char(static_cast<char16_t>(unit)); }
EMSCRIPTEN_KEEPALIVE void vz_control_c() { face->ControlC(); }
EMSCRIPTEN_KEEPALIVE void vz_blink() { face->BlinkTick(); }
EMSCRIPTEN_KEEPALIVE void vz_point_at(int x, int y) { face->PointAt(x, y); }
EMSCRIPTEN_KEEPALIVE int vz_select(int fromX, int fromY, int toX, int toY) {
  return face->Select(fromX, fromY, toX, toY) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char16_t* vz_selected_text() {
  screenText = face->SelectedText();
  return screenText.c_str();
}
EMSCRIPTEN_KEEPALIVE void vz_break() { face->Break(); }
EMSCRIPTEN_KEEPALIVE void vz_new() { face->New(); }
// answer: 0 save to the current file, 1 discard, 2 cancel, 3 a save was typed by Save As.
EMSCRIPTEN_KEEPALIVE void vz_answer_changes(int answer) {
  using Answer = vz::web::WebFace::ChangesAnswer;
  constexpr Answer kAnswers[] = {Answer::Save, Answer::Discard, Answer::Cancel, Answer::SavedAs};
  if (answer >= 0 && answer <= 3) face->AnswerChanges(kAnswers[answer]);
}
EMSCRIPTEN_KEEPALIVE int vz_changed() { return face->Changed() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int vz_has_file_name() { return face->HasFileName() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void vz_save() { face->Inject(vz::kSaveText); }
// verb: 0 load, 1 run, 2 save; name a terminated UTF-16 string.
EMSCRIPTEN_KEEPALIVE int vz_file_command(int verb, const char16_t* name) {
  constexpr vz::FileVerb kVerbs[] = {vz::FileVerb::Load, vz::FileVerb::Run, vz::FileVerb::Save};
  if (verb < 0 || verb > 2) return 0;
  return face->InjectFile(kVerbs[verb], name) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void vz_paste(const char16_t* text) { face->Paste(text); }
EMSCRIPTEN_KEEPALIVE void vz_exit() { face->Exit(); }
EMSCRIPTEN_KEEPALIVE int vz_state() { return static_cast<int>(face->State()); }
EMSCRIPTEN_KEEPALIVE const char16_t* vz_screen_text() {
  screenText = face->ScreenText();
  return screenText.c_str();
}
// The programs' mirror, for the page: it changes the browser's store first.
EMSCRIPTEN_KEEPALIVE void vz_files_put(const char* name, const std::uint8_t* bytes, int length) {
  Files().Put(name, std::span(bytes, static_cast<std::size_t>(std::max(length, 0))));
}
EMSCRIPTEN_KEEPALIVE void vz_files_remove(const char* name) { Files().Remove(name); }
EMSCRIPTEN_KEEPALIVE const char* vz_files_names() {
  fileNames.clear();
  for (const std::string& name : Files().Names()) fileNames += name + '\n';
  return fileNames.c_str();
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vz_files_read(const char* name) {
  fileBytes = Files().Read(name);
  return fileBytes.data();
}
EMSCRIPTEN_KEEPALIVE int vz_files_read_length() { return static_cast<int>(fileBytes.size()); }
EMSCRIPTEN_KEEPALIVE void vz_stored(unsigned request, int ok) { Files().Stored(request, ok != 0); }
// The program's listing for a shared link, or null while it cannot be taken.
EMSCRIPTEN_KEEPALIVE const char16_t* vz_listing() {
  const std::optional<std::u16string> listing = face->Listing();
  if (!listing) return nullptr;
  screenText = *listing;
  return screenText.c_str();
}
EMSCRIPTEN_KEEPALIVE int vz_open_shared(const char16_t* text) { return face->OpenShared(text); }
// The About box's version line, as the window's shows it.
EMSCRIPTEN_KEEPALIVE const char* vz_about_version() { return "voroveZE Version " VOROVEZE_PACKAGE_VERSION; }
EMSCRIPTEN_KEEPALIVE unsigned vz_pixel(int x, int y) { return face->Pixel(x, y); }
// The debug panel. A key-down offered to it first: 1 when it was the panel's
// (the page then keeps it from the browser and the console); unit is what the
// key types without Ctrl or Alt, or 0.
EMSCRIPTEN_KEEPALIVE int vz_debug_key(int virtualKey, int shift, int control, int alt, int unit) {
  const char16_t typed = static_cast<char16_t>(unit > 0 && unit <= 0xFFFF ? unit : 0);
  const vz::DebugKeyPress key{virtualKey, shift != 0, control != 0, alt != 0,
                              typed != 0 ? std::u16string_view(&typed, 1) : std::u16string_view()};
  return face->DebugKeyDown(key) ? 1 : 0;
}
// A button by its name (web/debug_buttons.h); 0 for a name that is none.
EMSCRIPTEN_KEEPALIVE int vz_debug_command(const char* name) {
  const std::optional<vz::web::DebugButton> button = vz::web::DebugButtonNamed(name);
  if (button) face->Press(*button);
  return button ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int vz_debug_open() { return face->DebugPanelOpen() ? 1 : 0; }
// While paused: a variable (its name's code) or an element set to a value as
// typed; 0 when it was not set.
EMSCRIPTEN_KEEPALIVE int vz_debug_set_variable(int name, const char16_t* value) {
  return name > 0 && name < 0x80 && face->SetDebugVariable(static_cast<char16_t>(name), value) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int vz_debug_set_element(int index, const char16_t* value) {
  return face->SetDebugElement(index, value) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void vz_debug_around(int index) { face->ShowElementsAround(index); }
// What the panel shows, as JSON (web/debug_json.h).
EMSCRIPTEN_KEEPALIVE const char16_t* vz_debug_json() {
  screenText = face->DebugJson();
  return screenText.c_str();
}

} // extern "C"
