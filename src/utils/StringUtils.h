#pragma once
// PLACEHOLDER: the command line's needs only; text conversion comes later.
#include <string>
#include <vector>
namespace VRN::StringUtils {
std::vector<std::string> splitString(const std::string& text, char separator);
// Converts a whole decimal text; false (and value untouched) otherwise.
bool to(const std::string& text, unsigned& value);
}
