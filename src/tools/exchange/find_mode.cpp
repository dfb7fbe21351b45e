// Find:
//   1. Split the arguments into words at blanks and turn each into the stored
//      characters (code page 437) it is made of, letters folded.
//   2. Export, to standard output, the items in which every word stands in a text field
//      or a note line, folded likewise: one field must hold the whole word, but each
//      word may stand in another field.

#include "tools/exchange/find_mode.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/shown_text.h"
#include "platform/files/btree/key_value.h"
#include "tools/exchange/exchanged_text.h"

namespace zentory::tools::exchange {
namespace {

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(files::btree::folded_letter(static_cast<std::uint8_t>(c)));
  return out;
}

std::vector<std::string> words_of(std::span<const std::string_view> arguments) {
  std::vector<std::string> words;
  for (const std::string_view argument : arguments) {
    std::size_t at = 0;
    while (at < argument.size()) {
      const std::size_t start = argument.find_first_not_of(" \t\n", at);
      if (start == std::string_view::npos) break;
      const std::size_t end = std::min(argument.find_first_of(" \t\n", start), argument.size());
      words.emplace_back(argument.substr(start, end - start));
      at = end;
    }
  }
  return words;
}

// The item's texts as the find reads them: every text field and each note line.
std::vector<std::string> texts_of(const records::InventoryRecord& item) {
  std::vector<std::string> texts = {
      folded(item.PUB.view()),      folded(item.PRODUCT.view()),  folded(item.SERIAL.view()),
      folded(item.REG_TO.view()),   folded(item.VERSION.view()),  folded(item.DISPOSITION.view()),
      folded(item.WHEREINS.view()), folded(item.WHERESTO.view()), folded(item.WHEREDOCS.view())};
  for (int line = 1; line <= records::kMemoLines; ++line)
    texts.push_back(folded(item.comment_line(line)));
  return texts;
}

}  // namespace

int run_find(std::span<const std::string_view> arguments, ExportOptions options, Console& console) {
  const std::vector<std::string> words = words_of(arguments);
  if (words.empty()) {
    console.err << "zentory: --find needs the text to look for (zentory --help lists the modes)\n";
    return kExitCannotOpen;
  }
  std::vector<std::string> wanted;
  bool findable = true;
  for (const std::string& word : words) {
    std::string stored, problem;
    if (!utf8_to_stored(word, &stored, &problem)) {
      console.err << "zentory: '" << data::shown_text(word) << "' " << problem
                  << "; no item can hold it\n";
      findable = false;
    }
    wanted.push_back(folded(stored));
  }
  options.keep = [&](const records::InventoryRecord& item) {
    if (!findable) return false;
    const std::vector<std::string> texts = texts_of(item);
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& word) {
      return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.find(word) != std::string::npos;
      });
    });
  };
  return run_selection(options, console);
}

}  // namespace zentory::tools::exchange
