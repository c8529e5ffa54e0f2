#pragma once
// Lower-casing of a URL protocol, character by character as a text of 16-bit units: A to Z, and
// the simple Unicode lower-case mapping of every other letter. Text is UTF-8; characters beyond
// 16 bits and bytes that are not UTF-8 pass unchanged.
#include <string>

std::string LowerCaseProtocol(const std::string& text);
