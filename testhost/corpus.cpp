/*
 * Reads the .json files among the names FolderFiles returns, keeping schemes with invalid entries
 * too.
 */
#include "corpus.h"

#include "testhost.h"

namespace testhost {

std::vector<CorpusScheme> LoadCorpusSchemes(const std::wstring& dir) {
    std::vector<CorpusScheme> schemes;
    for (const std::wstring& name : FolderFiles(dir)) {
        // The length check comes first, so size() - 5 cannot wrap around.
        if (name.size() < 5 || _wcsicmp(name.c_str() + name.size() - 5, L".json") != 0) continue;
        CorpusScheme s;
        s.file = name;
        s.colors = ParseTermColors(ReadJsonFileAsUtf8(dir + L"\\" + name), s.invalid);
        schemes.push_back(std::move(s));
    }
    return schemes;
}

}  // namespace testhost
