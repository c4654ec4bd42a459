#pragma once
// Where a run of the spreadsheet tests writes the files that outside readers
// (xlrd, LibreOffice) check: a temporary folder of the run's own, made on
// first use, so that two runs of one build, or a copied program, never
// overwrite each other's files. It goes when the run ends, unless a test
// failed: then its files stay to be looked at, and the run says where.
#include <filesystem>

namespace qor::test {

const std::filesystem::path& RunFolder();

}  // namespace qor::test
