#pragma once
#include <cstddef>

namespace qor::detail {

// One entry of the resource table compiled into the program.
struct EmbeddedResource {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

// Defined by the generated resource library linked into each executable.
const EmbeddedResource* EmbeddedResources(std::size_t& count);

}  // namespace qor::detail
