#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The resources compiled into the program, by the names the system uses
// ("IW_JS_QVOGRID", "QVOIWGRID", ...). Lookup ignores case.
bool ResourceExists(std::string_view name);
// Bytes of a resource; raises EResNotFound when there is none.
std::string_view ResourceBytes(std::string_view name);
std::vector<std::string> ResourceNames();

}  // namespace qor
