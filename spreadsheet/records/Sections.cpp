/*
 * Holds a section's BOF and EOF records and sizes the section by those two alone, raising an error
 * while either one is absent.
 */
#include "spreadsheet/records/Sections.h"

#include "spreadsheet/file/Messages.h"

namespace qor {

void TBaseSection::Clear() {
    FBOF.reset();
    FEOF.reset();
}

std::int64_t TBaseSection::TotalSize() const {
    if (!FBOF || !FEOF) throw EExcelException(ErrSectionNotLoaded);
    return FEOF->TotalSize() + FBOF->TotalSize();
}

std::int64_t TBaseSection::TotalRangeSize(std::int32_t, const TXlsCellRange&) const {
    return TBaseSection::TotalSize();
}

}  // namespace qor
