// Whole-file text reading (UTF-8, or UTF-16 with its byte-order mark).
#pragma once
#include <string>
#include "core/text/text_rules.h"

// The whole file as text: UTF-8 (byte-order mark skipped), malformed bytes
// become U+FFFD, or UTF-16 when it starts with its byte-order mark; empty on
// any failure. unreadable (when given) tells a file that is there and could
// not be read (held locked, access denied, a failed read) from no file at
// all.
std::wstring ReadFileAsUtf8(const std::wstring& path, bool* unreadable = nullptr);
// The same, false when the file cannot be opened or read (held open by
// another program without sharing, missing): not the same as an empty file.
bool TryReadFileAsUtf8(const std::wstring& path, std::wstring& out, bool* unreadable = nullptr);
// Bytes as UTF-8 text (byte-order mark skipped, malformed bytes U+FFFD), or
// as UTF-16 when they start with its byte-order mark.
std::wstring DecodeUtf8Text(const std::string& bytes);
