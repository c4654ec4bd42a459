#pragma once
// Base of stores that keep workbook files inside the program instead of on
// disk; a file object opens its files through the store when it has one.
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class TXlsBaseTemplateStore {
public:
    TXlsBaseTemplateStore() = default;
    virtual ~TXlsBaseTemplateStore() = default;
    TXlsBaseTemplateStore(const TXlsBaseTemplateStore&) = delete;
    TXlsBaseTemplateStore& operator=(const TXlsBaseTemplateStore&) = delete;

    // The complete bytes of the compound file stored under FileName.
    virtual void GetFileData(const std::string& FileName, std::vector<std::uint8_t>& Data) = 0;
    // Whether the stored files match their sources.
    virtual bool IsUpToDate() = 0;
    // Reloads the stored files.
    virtual void Refresh() = 0;
    // Called once the owner has set the store's properties.
    virtual void Loaded() {}
};

}  // namespace qor
