// Looks inside spreadsheet files: the compound document's streams and the
// records of a workbook stream. Also writes the built-in empty workbook and
// rewrites a document with one stream replaced.
//
//   xlstool template <out file | ->
//   xlstool streams <file>
//   xlstool cat <file> <stream>
//   xlstool records <file> [stream]
//   xlstool replace <in file> <stream> <data file> <out file> [storage to delete...]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/Resources.h"
#include "spreadsheet/qvoiwUBrvMessages.h"
#include "spreadsheet/qvoiwUOle2Impl.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace qor;

constexpr char TemplateResource[] = "ZUDORORIDODAZEROZO";

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        RaiseExcel(ErrCantFindFile, path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& data) {
    if (path == "-") {
        std::fwrite(data.data(), 1, data.size(), stdout);
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
        RaiseExcel(ErrCantWriteToFile, path);
}

// Printable form of an entry name (control characters as \xNN).
std::string Printable(const std::u16string& name) {
    std::string out;
    for (char16_t c : name) {
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += Utf16ToUtf8(std::u16string(1, c));
        }
    }
    return out;
}

const char* TypeName(STGTY t) {
    switch (t) {
        case STGTY_STORAGE: return "storage";
        case STGTY_STREAM: return "stream";
        case STGTY_ROOT: return "root";
        case STGTY_INVALID: return "unused";
        default: return "other";
    }
}

int Streams(const std::string& path) {
    TOle2MemoryStream s(ReadFile(path));
    TOle2File f(s);
    const auto entries = f.Entries();
    // Paths from the directory tree: a child's siblings share its parent.
    std::vector<std::string> paths(entries.size());
    std::vector<bool> seen(entries.size(), false);
    std::vector<std::pair<std::int32_t, std::string>> todo{{0, ""}};
    while (!todo.empty()) {
        auto [k, parent] = todo.back();
        todo.pop_back();
        if (k < 0 || static_cast<std::size_t>(k) >= entries.size() || seen[k])
            continue;
        seen[k] = true;
        const auto& e = entries[k];
        paths[k] = k == 0 ? "" : parent + "/" + Printable(e.Name);
        todo.push_back({e.LeftSid, parent});
        todo.push_back({e.RightSid, parent});
        todo.push_back({e.ChildSid, paths[k]});
    }
    std::printf("%-6s %-8s %10s  %s\n", "entry", "type", "size", "path");
    for (const auto& e : entries) {
        if (e.Type == STGTY_INVALID)
            continue;
        const std::string p = e.Index == 0 ? "/" : seen[e.Index] ? paths[e.Index] : "(unlinked) " + Printable(e.Name);
        std::printf("%-6u %-8s %10llu  %s\n", e.Index, TypeName(e.Type), static_cast<unsigned long long>(e.Size),
                    p.c_str());
    }
    return 0;
}

int Cat(const std::string& path, const std::string& stream) {
    TOle2MemoryStream s(ReadFile(path));
    TOle2File f(s);
    f.SelectStream(Utf8ToUtf16(stream));
    WriteFile("-", f.ReadAll());
    return 0;
}

const std::map<std::uint16_t, const char*>& RecordNames() {
    static const std::map<std::uint16_t, const char*> names = {
        {0x0006, "FORMULA"},     {0x000A, "EOF"},           {0x000C, "CALCCOUNT"},    {0x000D, "CALCMODE"},
        {0x000E, "PRECISION"},   {0x000F, "REFMODE"},       {0x0010, "DELTA"},        {0x0011, "ITERATION"},
        {0x0012, "PROTECT"},     {0x0013, "PASSWORD"},      {0x0014, "HEADER"},       {0x0015, "FOOTER"},
        {0x0017, "EXTERNSHEET"}, {0x0018, "NAME"},          {0x0019, "WINDOWPROTECT"}, {0x001D, "SELECTION"},
        {0x0022, "DATEMODE"},    {0x002A, "PRINTHEADERS"},  {0x002B, "PRINTGRIDLINES"}, {0x002F, "FILEPASS"},
        {0x0031, "FONT"},        {0x003C, "CONTINUE"},      {0x003D, "WINDOW1"},      {0x0040, "BACKUP"},
        {0x0042, "CODEPAGE"},    {0x0055, "DEFCOLWIDTH"},   {0x005C, "WRITEACCESS"},  {0x005F, "SAVERECALC"},
        {0x007D, "COLINFO"},     {0x0080, "GUTS"},          {0x0081, "WSBOOL"},       {0x0082, "GRIDSET"},
        {0x0083, "HCENTER"},     {0x0084, "VCENTER"},       {0x0085, "BOUNDSHEET"},   {0x008C, "COUNTRY"},
        {0x008D, "HIDEOBJ"},     {0x009C, "FNGROUPCOUNT"},  {0x00A1, "SETUP"},        {0x00BD, "MULRK"},
        {0x00BE, "MULBLANK"},    {0x00C1, "MMS"},           {0x00D7, "DBCELL"},       {0x00DA, "BOOKBOOL"},
        {0x00E0, "XF"},          {0x00E1, "INTERFACEHDR"},  {0x00E2, "INTERFACEEND"}, {0x00E5, "MERGECELLS"},
        {0x00EF, "PHONETICPR"},  {0x00FC, "SST"},           {0x00FD, "LABELSST"},     {0x00FF, "EXTSST"},
        {0x013D, "TABID"},       {0x0160, "USESELFS"},      {0x0161, "DSF"},          {0x01AE, "SUPBOOK"},
        {0x01AF, "PROT4REV"},    {0x01B7, "REFRESHALL"},    {0x01B8, "HLINK"},        {0x01BC, "PROT4REVPASS"},
        {0x01C0, "EXCEL9FILE"},  {0x01C1, "RECALCID"},      {0x0200, "DIMENSIONS"},   {0x0201, "BLANK"},
        {0x0203, "NUMBER"},      {0x0204, "LABEL"},         {0x0205, "BOOLERR"},      {0x0207, "STRING"},
        {0x0208, "ROW"},         {0x020B, "INDEX"},         {0x0225, "DEFAULTROWHEIGHT"}, {0x023E, "WINDOW2"},
        {0x027E, "RK"},          {0x0293, "STYLE"},         {0x041E, "FORMAT"},       {0x0809, "BOF"},
        {0x0863, "BOOKEXT"},
    };
    return names;
}

int Records(const std::string& path, const std::string& stream) {
    TOle2MemoryStream s(ReadFile(path));
    TOle2File f(s);
    f.SelectStream(Utf8ToUtf16(stream));
    std::printf("%8s %6s %6s  %s\n", "offset", "id", "size", "record");
    int depth = 0;
    while (!f.NextEof(3)) {
        const std::int64_t pos = f.Position();
        std::uint8_t hdr[4];
        f.ReadMem(hdr, 4);
        const std::uint16_t id = GetWord(hdr, 0), size = GetWord(hdr, 2);
        if (id == 0 && size == 0)
            break;  // zero padding after the last record
        Bytes data(size);
        f.ReadMem(data.data(), size);
        const auto it = RecordNames().find(id);
        if (id == 0x000A && depth > 0)
            --depth;
        std::printf("%8lld 0x%04X %6u  %*s%s\n", static_cast<long long>(pos), id, size, 2 * depth, "",
                    it != RecordNames().end() ? it->second : "?");
        if (id == 0x0809)
            ++depth;
    }
    return 0;
}

int Replace(const std::string& in, const std::string& stream, const std::string& dataFile, const std::string& out,
            const std::vector<std::u16string>& deletes) {
    TOle2MemoryStream src(ReadFile(in)), dest;
    const Bytes data = ReadFile(dataFile);
    TOle2File f(src);
    f.PrepareForWrite(dest, Utf8ToUtf16(stream), deletes);
    f.WriteMem(data.data(), data.size());
    f.Close();
    WriteFile(out, dest.Bytes());
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  xlstool template <out file | ->\n"
                 "  xlstool streams <file>\n"
                 "  xlstool cat <file> <stream>\n"
                 "  xlstool records <file> [stream]\n"
                 "  xlstool replace <in file> <stream> <data file> <out file> [storage to delete...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "template") {
            const std::string_view t = ResourceBytes(TemplateResource);
            WriteFile(args[1], Bytes(t.begin(), t.end()));
            return 0;
        }
        if (args.size() == 2 && args[0] == "streams")
            return Streams(args[1]);
        if (args.size() == 3 && args[0] == "cat")
            return Cat(args[1], args[2]);
        if ((args.size() == 2 || args.size() == 3) && args[0] == "records")
            return Records(args[1], args.size() == 3 ? args[2] : "Workbook");
        if (args.size() >= 5 && args[0] == "replace") {
            std::vector<std::u16string> deletes;
            for (std::size_t i = 5; i < args.size(); ++i)
                deletes.push_back(Utf8ToUtf16(args[i]));
            return Replace(args[1], args[2], args[3], args[4], deletes);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "xlstool: %s\n", e.Message().c_str());
        return 1;
    }
    return Usage();
}
