/*
 * Turns the argument list into one CommandLine in a single pass from left to right, and holds the
 * help text. The first argument may choose the action; later ones add options or, when no mode was
 * chosen, one file to run. Nothing is opened or run here: a mistake comes back as the Error action
 * with its message, so a caller has to look at the action before the other fields. The parser and
 * the help text share no table, so a new option has to be added to both.
 */
#include "headless/command_line.h"

#include <string_view>

namespace vz::headless {

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  // Returns a copy of the line as filled so far: after an error, fields set by earlier arguments
  // keep their values.
  auto fail = [&line](std::string message) {
    line.action = CommandLine::Action::Error;
    line.error = std::move(message);
    return line;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Mode words count only in first place. In "--screen run" the word run is taken as the default
    // action's file, and a later --help is an unknown option.
    const bool first = i == 0;
    if (first && (argument == "--help" || argument == "-h")) {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (first && argument == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    }
    // Accepted in any position, unlike the modes above, unless an earlier option has already
    // consumed it as its value. Arguments before it have been parsed by then, so a mistake among
    // them is reported first.
    if (argument == "--screenshot") {
      // Everything belongs to the window, which checks its own arguments.
      line.action = CommandLine::Action::Screenshot;
      return line;
    }
    if (first && argument == "--batch") {
      line.action = CommandLine::Action::Batch;
    } else if (first && (argument == "run" || argument == "list" || argument == "steps")) {
      // run --trace FILE: the options that belong to run may come before the file.
      for (; argument == "run" && i + 1 < arguments.size(); ++i) {
        // Looks one argument ahead and moves i only past the options it takes. For "run --trace a
        // --screen" i stops at 1, the file is taken from index 2, and the outer loop goes on with
        // --screen.
        const std::string_view next = arguments[i + 1];
        if (next == "--trace")
          line.trace = true;
        else if (next == "--profile")
          line.profile = true;
        else
          break;
      }
      // After "run --trace" alone i is 1 and nothing follows, so this fails; the message still
      // says run because argument was taken before i moved.
      if (i + 1 >= arguments.size()) return fail(std::string(argument) + " needs a program file");
      line.action = argument == "run"    ? CommandLine::Action::Run
                    : argument == "list" ? CommandLine::Action::List
                                         : CommandLine::Action::Steps;
      // The next argument is the file whatever it looks like, so a name with a leading dash works
      // here: "list --trace" lists a file called --trace.
      line.file = arguments[++i];
    } else if (argument == "--tty" || argument == "--line") {
      // A face goes only with the default action and can be given once: "--batch --tty", "--tty
      // --line" and a repeated --tty all fail.
      if (line.action != CommandLine::Action::Default || line.face != CommandLine::Face::Choose) {
        return fail(std::string(argument) + " is a mode of its own");
      }
      line.face = argument == "--tty" ? CommandLine::Face::Terminal : CommandLine::Face::Line;
    } else if (argument == "--screen") {
      line.screen = true;
    } else if (argument == "--trace") {
      line.trace = true;
    } else if (argument == "--profile") {
      line.profile = true;
    } else if (argument == "--pixels") {
      if (i + 1 >= arguments.size()) return fail("--pixels needs a file name");
      line.pixels = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" is too short to match and is treated as a file name below.
      return fail("unknown option " + std::string(argument));
    } else if (line.action == CommandLine::Action::Default && line.file.empty()) {
      line.file = argument;
    } else {
      return fail("unexpected argument " + std::string(argument));
    }
  }
  // Waits until the loop has ended so that mistakes in single arguments are reported first. With
  // both options given, the message names only --trace.
  if ((line.trace || line.profile) && line.action != CommandLine::Action::Run) {
    return fail(std::string(line.trace ? "--trace" : "--profile") + " belongs to run FILE");
  }
  return line;
}

std::string HelpText() {
  return "usage: voroveze [--tty | --line] [FILE] [--screen] [--pixels FILE.ppm]\n"
         "       voroveze --batch [--screen] [--pixels FILE.ppm]\n"
         "       voroveze run FILE [--trace] [--profile] [--screen] [--pixels FILE.ppm]\n"
         "       voroveze list FILE\n"
         "       voroveze steps FILE\n"
         "       voroveze --screenshot FILE.png [...]\n"
         "       voroveze --help | --version\n"
         "\n"
         "Without a mode voroveze opens its window (the voroveze-window program beside it)\n"
         "when there is a display. Without one it shows the console full-screen in the\n"
         "terminal, when standard input and output are both terminals, and otherwise runs\n"
         "a line-mode session as --batch does; with FILE, the command run \"FILE\" is\n"
         "typed first.\n"
         "\n"
         "  --tty            the console full-screen in the terminal, display or not:\n"
         "                   F10 the menu, Ctrl-C or Pause the break, Ctrl-D at an empty\n"
         "                   line or the menu's Exit ends it\n"
         "  --line           the line-mode session on the terminal, display or not\n"
         "  --batch          a console session: standard input is the keyboard (UTF-8,\n"
         "                   LF is Enter, ESC [ A..D the cursor keys, Ctrl-C the cancel\n"
         "                   code), standard output the transcript; ends with status 0\n"
         "                   when the input is exhausted or the program executes exit\n"
         "  run FILE         load and run FILE without banner and OK; ends where the\n"
         "                   console would take over: status 0 after the program's end,\n"
         "                   1 after an error, a break, a file that cannot be read, a\n"
         "                   line of it that does not read or that stops the reading\n"
         "                   (run, end, ...), or input that runs out while the program\n"
         "                   waits (FILE:LINE: on standard error names the line)\n"
         "  --trace          with run: for every BASIC line entered, FILE:LINE: and\n"
         "                   its number on standard error (as tron numbers them)\n"
         "  --profile        with run: at the end, a table on standard error with each\n"
         "                   BASIC line's entries, statements executed and share of\n"
         "                   the time, busiest first\n"
         "  list FILE        print the program of FILE as UTF-8 text with LF line ends\n"
         "                   (save writes UTF-16 with CR LF; load reads both); status 1\n"
         "                   when FILE cannot be read or a line of it is left out\n"
         "  steps FILE       print each line of FILE followed by the compiled steps it\n"
         "                   runs as, by the names of the step table (a tool for\n"
         "                   developers); status 1 when FILE cannot be read\n"
         "  --screen         at the end print the screen's rows instead of the transcript\n"
         "  --pixels FILE    at the end write the graphics plane, if one is open, as a\n"
         "                   binary PPM (status 2 when it cannot be written)\n"
         "  --screenshot PNG draw the window off screen into PNG (needs voroveze-window)\n"
         "\n"
         "Program files are UTF-16LE as save writes them, or UTF-8 text; a first line\n"
         "starting with #! is skipped, so #!/usr/bin/env -S voroveze run makes a script.\n"
         "Standard output that cannot be written ends any mode with status 1.\n"
         "Wrong arguments give status 2.\n";
}

} // namespace vz::headless
