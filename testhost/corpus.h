// The scheme corpus as the tests and benchmarks walk it: every scheme file
// of a folder, read the way the pool reads a theme.
#pragma once
#include <string>
#include <vector>
#include "core/theme/theme_colors.h"

namespace testhost {

struct CorpusScheme {
    std::wstring file;  // the file's name, e.g. L"Dracula.json"
    TermColors colors;
    std::vector<InvalidEntry> invalid;  // what the reader could not take
};

// Every *.json scheme directly in `dir`, in name order (ordinal); empty for
// a missing folder.
std::vector<CorpusScheme> LoadCorpusSchemes(const std::wstring& dir);

}  // namespace testhost
