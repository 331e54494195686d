#pragma once

// Numbers the reader cannot take as they are.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace tronvel::json_io {

// Finds the numbers near or beyond the double limit outside strings and
// puts "0" and blanks in their place in `buffer`; returns their texts by
// offset.
std::unordered_map<size_t, std::string> hide_huge_numbers(char* buffer, size_t size);

}  // namespace tronvel::json_io
