// Markup byte for byte against a stored copy. After a wanted change of the
// markup, QOR_UPDATE_GOLDEN=1 writes the copies afresh.
#pragma once

#include <string>

namespace qor::test {

// Compares markup (cache file names masked, as they are random) with the
// stored copy at path, or writes the copy when asked to.
void ExpectGolden(const std::string& path, const std::string& markup);

}  // namespace qor::test
