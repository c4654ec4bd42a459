#pragma once
// Small builders shared by the record-layer tests: raw record bytes, a
// stream over them, loading / saving whole record sequences, and whole
// files written and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/records/BaseRecord.h"
#include "spreadsheet/records/RecordLists.h"

namespace qor::testxls {

using Bytes = std::vector<std::uint8_t>;

// Record id of a BOF (beginning of a globals or sheet section).
inline constexpr std::uint16_t BOFId = 0x0809;

// One record on the stream: header + data.
inline Bytes Rec(std::uint16_t id, const Bytes& data) {
    Bytes out{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(data.size()),
              static_cast<std::uint8_t>(data.size() >> 8)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The dynamic class of a record held by a pointer (typeid on a dereferenced
// smart pointer draws a warning for the call inside it).
template <class P>
const std::type_info& ClassOf(const P& record) {
    const auto& r = *record;
    return typeid(r);
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Le16(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
inline Bytes Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Loads records with the record loader up to and including the first EOF
// record (a stream that ends early yields the loader's synthetic EOF).
inline std::vector<std::unique_ptr<TBaseRecord>> LoadAll(const Bytes& stream) {
    TXlsMemoryStream s(stream);
    std::vector<std::unique_ptr<TBaseRecord>> out;
    TRecordHeader h;
    ReadRecordHeader(s, h);
    do out.push_back(LoadRecord(s, h));
    while (out.back()->Id() != 0x000A);
    return out;
}

// Saves through a list, so the list's size check runs, and also checks that
// each record's TotalSize equals what it wrote.
inline Bytes SaveAll(const std::vector<std::unique_ptr<TBaseRecord>>& records) {
    TXlsMemoryStream s;
    for (const auto& r : records) {
        const std::int64_t before = s.Position();
        r->SaveToStream(s);
        EXPECT_EQ(s.Position() - before, r->TotalSize()) << "record 0x" << std::hex << r->Id();
    }
    return s.TakeBytes();
}

// The record bytes a writer produced.
inline Bytes Written(const std::function<void(TXlsStream&)>& write) {
    TXlsMemoryStream s;
    write(s);
    return s.TakeBytes();
}

inline std::string Hex(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i) out += ' ';
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}

// Expects fn to raise the engine's error with exactly this message.
template <class Fn>
void ExpectExcelError(Fn&& fn, const std::string& message) {
    try {
        fn();
        ADD_FAILURE() << "expected \"" << message << "\"";
    } catch (const EExcelException& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// The file as written and read back.
inline std::unique_ptr<TXLSFile> Reopen(TXLSFile& f) {
    auto g = std::make_unique<TXLSFile>();
    g->LoadFromBytes(f.SaveToBytes());
    return g;
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qor::testxls
