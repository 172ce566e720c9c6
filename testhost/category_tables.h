// The README's tables of what each file-type category colours, made from
// the pattern table itself (hosttool prints them, a test holds the README
// against them).
#pragma once
#include <string>

namespace testhost {

// The Markdown text: one short table per category, the long-standing rows
// and the rows added for more types apart, every mask of them.
std::wstring CategoryTablesMarkdown();

}  // namespace testhost
