// The compiled print: the step that writes a print statement's items from the
// forms its compiler left in the print table, making the same screen calls as
// the print routine does for that statement.
#include "interp/step_runner.h"

namespace vz {

void StepRunner::PrintStep(std::uint16_t index, const std::int16_t* globals, const std::int16_t* locals) {
  PrintTable& prints = statementCache_.Prints();
  const PrintForm& form = prints.Form(index);
  if (!form.oneLine) [[unlikely]] {
    PrintCompiled(form, globals, locals);
    return;
  }
  char16_t* const line = prints.LineOf(form);
  char16_t* end = line + form.prefix;
  if (form.value.kind != PrintItem::Kind::kText) {
    // The leading literals and one variable.
    end += WritePrintNumber(form.value, globals, locals, end);
  } else {
    const PrintItem* const items = prints.Items() + form.firstItem;
    end = WritePrintText(items + form.leading, items + form.items, prints.Units(), globals, locals, end);
  }
  const auto used = static_cast<std::size_t>(end - line);
  if (form.rowEnd) {
    *end = u'\n';
    screen_.PrintLine({line, used + 1});
    return;
  }
  if (used != 0) screen_.PutText({line, used});
}

void StepRunner::PrintCompiled(const PrintForm& form, const std::int16_t* globals, const std::int16_t* locals) {
  using Kind = PrintItem::Kind;
  const PrintTable& prints = statementCache_.Prints();
  const PrintItem* item = prints.Items() + form.firstItem;
  const PrintItem* const end = item + form.items;
  const char16_t* const units = prints.Units();
  PrintLineBuffer line;
  const auto write = [&](const PrintItem& written, std::size_t at) {
    return written.kind == Kind::kText ? WritePrintLiteral(written, units, &line[at])
                                       : WritePrintNumber(written, globals, locals, &line[at]);
  };
  // The items' text gathers into one call, the line's with its row end; only
  // a tab or a full line hands it over before.
  std::size_t used = 0;
  for (; item != end; ++item) {
    if (item->kind == Kind::kTab || used + (item->kind == Kind::kText ? item->count : kNumberUnits) > kPrintLineRoom) {
      if (used != 0) screen_.PutText({line.data(), used});
      used = 0;
    }
    if (item->kind == Kind::kTab)
      screen_.PrintTab();
    else
      used += write(*item, used);
  }
  if (!form.rowEnd) {
    if (used != 0) screen_.PutText({line.data(), used});
  } else if (form.items == 0) {
    screen_.PrintRowEnd();
  } else {
    line[used] = u'\n';
    screen_.PrintLine({line.data(), used + 1});
  }
}

} // namespace vz
