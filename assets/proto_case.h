#pragma once
// Lower-casing of a URL protocol: A to Z, and the simple lower-case mapping of the other
// letters of the Latin, Greek and Cyrillic blocks. Text is UTF-8; anything else passes unchanged.
#include <string>

std::string LowerCaseProtocol(const std::string& text);
