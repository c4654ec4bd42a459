// Looks inside spreadsheet files: the compound document's streams and the
// records of a workbook stream. Also writes the built-in empty workbook and
// rewrites a document with one stream replaced.
//
//   xlstool template <out file | ->
//   xlstool streams <file>
//   xlstool cat <file> <stream>
//   xlstool records <file> [stream]
//   xlstool replace <in file> <stream> <data file> <out file> [storage to delete...]
//   xlstool settings <file> [sheet]
//   xlstool set <in file | new:SHEETS> <out file> <sheet> key=value...
//   xlstool resave <out folder> <file>...
//
// "resave" opens each file and saves it unchanged under its own name in the
// out folder, printing one line per file: the name, a tab, and "saved" or
// the message it was refused with.
// "settings" prints a sheet's page set-up, view, outline, pane and filter
// settings as key=value lines, as the file interface reads them; "set"
// changes them (same keys; lists are comma-separated) and saves the file.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Resources.h"
#include "spreadsheet/file/Messages.h"
#include "spreadsheet/file/WorkbookFile.h"
#include "spreadsheet/storage/CompoundDocument.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace qor;

constexpr char TemplateResource[] = "ZUDORORIDODAZEROZO";

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) RaiseExcel(ErrCantFindFile, path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& data) {
    if (path == "-") {
        std::fwrite(data.data(), 1, data.size(), stdout);
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) RaiseExcel(ErrCantWriteToFile, path);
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
        case STGTY_STORAGE:
            return "storage";
        case STGTY_STREAM:
            return "stream";
        case STGTY_ROOT:
            return "root";
        case STGTY_INVALID:
            return "unused";
        default:
            return "other";
    }
}

int Streams(const std::string& path) {
    TOle2MemoryStream s(ReadFile(path));
    TOle2File f(s, false, path);
    const auto entries = f.Entries();
    // Paths from the directory tree: a child's siblings share its parent.
    std::vector<std::string> paths(entries.size());
    std::vector<bool> seen(entries.size(), false);
    std::vector<std::pair<std::int32_t, std::string>> todo{{0, ""}};
    while (!todo.empty()) {
        auto [k, parent] = todo.back();
        todo.pop_back();
        if (k < 0 || static_cast<std::size_t>(k) >= entries.size() || seen[k]) continue;
        seen[k] = true;
        const auto& e = entries[k];
        paths[k] = k == 0 ? "" : parent + "/" + Printable(e.Name);
        todo.emplace_back(e.LeftSid, parent);
        todo.emplace_back(e.RightSid, parent);
        todo.emplace_back(e.ChildSid, paths[k]);
    }
    std::printf("%-6s %-8s %10s  %s\n", "entry", "type", "size", "path");
    for (const auto& e : entries) {
        if (e.Type == STGTY_INVALID) continue;
        const std::string p = e.Index == 0 ? "/" : seen[e.Index] ? paths[e.Index] : "(unlinked) " + Printable(e.Name);
        std::printf("%-6u %-8s %10llu  %s\n", e.Index, TypeName(e.Type), static_cast<unsigned long long>(e.Size),
                    p.c_str());
    }
    return 0;
}

int Cat(const std::string& path, const std::string& stream) {
    TOle2MemoryStream s(ReadFile(path));
    TOle2File f(s, false, path);
    f.SelectStream(Utf8ToUtf16(stream));
    WriteFile("-", f.ReadAll());
    return 0;
}

const std::map<std::uint16_t, const char*>& RecordNames() {
    static const std::map<std::uint16_t, const char*> names = {
        {0x0006, "FORMULA"},
        {0x000A, "EOF"},
        {0x000C, "CALCCOUNT"},
        {0x000D, "CALCMODE"},
        {0x000E, "PRECISION"},
        {0x000F, "REFMODE"},
        {0x0010, "DELTA"},
        {0x0011, "ITERATION"},
        {0x0012, "PROTECT"},
        {0x0013, "PASSWORD"},
        {0x0014, "HEADER"},
        {0x0015, "FOOTER"},
        {0x0017, "EXTERNSHEET"},
        {0x0018, "NAME"},
        {0x0019, "WINDOWPROTECT"},
        {0x001D, "SELECTION"},
        {0x0022, "DATEMODE"},
        {0x002A, "PRINTHEADERS"},
        {0x002B, "PRINTGRIDLINES"},
        {0x002F, "FILEPASS"},
        {0x0031, "FONT"},
        {0x003C, "CONTINUE"},
        {0x003D, "WINDOW1"},
        {0x0040, "BACKUP"},
        {0x0042, "CODEPAGE"},
        {0x0055, "DEFCOLWIDTH"},
        {0x005C, "WRITEACCESS"},
        {0x005F, "SAVERECALC"},
        {0x007D, "COLINFO"},
        {0x0080, "GUTS"},
        {0x0081, "WSBOOL"},
        {0x0082, "GRIDSET"},
        {0x0083, "HCENTER"},
        {0x0084, "VCENTER"},
        {0x0085, "BOUNDSHEET"},
        {0x008C, "COUNTRY"},
        {0x008D, "HIDEOBJ"},
        {0x009C, "FNGROUPCOUNT"},
        {0x00A1, "SETUP"},
        {0x00BD, "MULRK"},
        {0x00BE, "MULBLANK"},
        {0x00C1, "MMS"},
        {0x00D7, "DBCELL"},
        {0x00DA, "BOOKBOOL"},
        {0x00E0, "XF"},
        {0x00E1, "INTERFACEHDR"},
        {0x00E2, "INTERFACEEND"},
        {0x00E5, "MERGECELLS"},
        {0x00EF, "PHONETICPR"},
        {0x00FC, "SST"},
        {0x00FD, "LABELSST"},
        {0x00FF, "EXTSST"},
        {0x013D, "TABID"},
        {0x0160, "USESELFS"},
        {0x0161, "DSF"},
        {0x01AE, "SUPBOOK"},
        {0x01AF, "PROT4REV"},
        {0x01B7, "REFRESHALL"},
        {0x01B8, "HLINK"},
        {0x01BC, "PROT4REVPASS"},
        {0x01C0, "EXCEL9FILE"},
        {0x01C1, "RECALCID"},
        {0x0200, "DIMENSIONS"},
        {0x0201, "BLANK"},
        {0x0203, "NUMBER"},
        {0x0204, "LABEL"},
        {0x0205, "BOOLERR"},
        {0x0207, "STRING"},
        {0x0208, "ROW"},
        {0x020B, "INDEX"},
        {0x0225, "DEFAULTROWHEIGHT"},
        {0x023E, "WINDOW2"},
        {0x027E, "RK"},
        {0x0293, "STYLE"},
        {0x041E, "FORMAT"},
        {0x0809, "BOF"},
        {0x0863, "BOOKEXT"},
        // Records of notes, drawings, shared and array formulas, panes,
        // filters, page set-up and the like.
        {0x001A, "VERTICALPAGEBREAKS"},
        {0x001B, "HORIZONTALPAGEBREAKS"},
        {0x001C, "NOTE"},
        {0x0023, "EXTERNNAME"},
        {0x0026, "LEFTMARGIN"},
        {0x0027, "RIGHTMARGIN"},
        {0x0028, "TOPMARGIN"},
        {0x0029, "BOTTOMMARGIN"},
        {0x0041, "PANE"},
        {0x004D, "PLS"},
        {0x0059, "XCT"},
        {0x005A, "CRN"},
        {0x005D, "OBJ"},
        {0x0060, "TEMPLATE"},
        {0x007F, "IMDATA"},
        {0x0092, "PALETTE"},
        {0x0099, "STANDARDWIDTH"},
        {0x009B, "FILTERMODE"},
        {0x009D, "AUTOFILTERINFO"},
        {0x009E, "AUTOFILTER"},
        {0x00A0, "SCL"},
        {0x00D3, "OBPROJ"},
        {0x00D6, "RSTRING"},
        {0x00EB, "MSODRAWINGGROUP"},
        {0x00EC, "MSODRAWING"},
        {0x00ED, "MSODRAWINGSELECTION"},
        {0x01B0, "CONDFMT"},
        {0x01B1, "CF"},
        {0x01B2, "DVAL"},
        {0x01B6, "TXO"},
        {0x01BA, "CODENAME"},
        {0x01BE, "DV"},
        {0x0221, "ARRAY"},
        {0x0223, "EXTERNNAME"},
        {0x0236, "TABLE"},
        {0x04BC, "SHRFMLA"},
        {0x0800, "HLINKTOOLTIP"},
        {0x1060, "FONTX"},
    };
    return names;
}

int Records(const std::string& path, const std::string& stream) {
    TOle2MemoryStream s(ReadFile(path));
    TOle2File f(s, false, path);
    f.SelectStream(Utf8ToUtf16(stream));
    std::printf("%8s %6s %6s  %s\n", "offset", "id", "size", "record");
    int depth = 0;
    while (!f.NextEof(3)) {
        const std::int64_t pos = f.Position();
        std::uint8_t hdr[4];
        f.ReadMem(hdr, 4);
        const std::uint16_t id = GetWord(hdr, 0), size = GetWord(hdr, 2);
        if (id == 0 && size == 0) break;  // zero padding after the last record
        Bytes data(size);
        f.ReadMem(data.data(), size);
        const auto it = RecordNames().find(id);
        if (id == 0x000A && depth > 0) --depth;
        std::printf("%8lld 0x%04X %6u  %*s%s\n", static_cast<long long>(pos), id, size, 2 * depth, "",
                    it != RecordNames().end() ? it->second : "?");
        if (id == 0x0809) ++depth;
    }
    return 0;
}

int Replace(const std::string& in, const std::string& stream, const std::string& dataFile, const std::string& out,
            const std::vector<std::u16string>& deletes) {
    TOle2MemoryStream src(ReadFile(in)), dest;
    const Bytes data = ReadFile(dataFile);
    TOle2File f(src, false, in);
    f.PrepareForWrite(dest, Utf8ToUtf16(stream), deletes);
    f.WriteMem(data.data(), data.size());
    f.Close();
    WriteFile(out, dest.Bytes());
    return 0;
}

std::vector<std::int32_t> Ints(const std::string& v) {
    std::vector<std::int32_t> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = v.find(',', start);
        out.push_back(std::stoi(v.substr(start, comma - start)));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

std::vector<double> Doubles(const std::string& v) {
    std::vector<double> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = v.find(',', start);
        out.push_back(std::stod(v.substr(start, comma - start)));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

std::string Hex(const Bytes& b) {
    std::string out;
    char buf[4];
    for (std::uint8_t c : b) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

Bytes Unhex(const std::string& h) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

// A sheet the file does not have is refused (exit status 1).
int Settings(const std::string& path, std::optional<int> sheet) {
    TXLSFile f;
    f.OpenFile(path);
    if (sheet) f.SetActiveSheet(*sheet);
    auto line = [](const char* key, const std::string& value) { std::printf("%s=%s\n", key, value.c_str()); };
    auto num = [&](const char* key, double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        line(key, buf);
    };
    line("sheet", std::to_string(f.ActiveSheet()));
    line("worksheet", f.IsWorksheet(f.ActiveSheet()) ? "1" : "0");
    line("header", Utf16ToUtf8(f.PageHeader()));
    line("footer", Utf16ToUtf8(f.PageFooter()));
    num("gridlines", f.ShowGridLines());
    num("gridheaders", f.ShowGridHeaders());
    num("printgridlines", f.PrintGridLines());
    num("zoom", f.SheetZoom());
    const TXlsMargins m = f.Margins();
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.17g,%.17g,%.17g,%.17g,%.17g,%.17g", m.Left, m.Top, m.Right, m.Bottom, m.Header,
                  m.Footer);
    line("margins", buf);
    line("fitpages",
         std::to_string(f.PrintNumberOfHorizontalPages()) + "," + std::to_string(f.PrintNumberOfVerticalPages()));
    num("scale", f.PrintScale());
    num("options", f.PrintOptions());
    num("fit", f.PrintToFit());
    num("hcenter", f.PrintHCentered());
    num("vcenter", f.PrintVCentered());
    num("copies", f.PrintCopies());
    num("paper", f.PrintPaperSize());
    num("xres", f.PrintXResolution());
    num("yres", f.PrintYResolution());
    const TPrinterDriverSettings pls = f.PrinterDriverSettings();
    line("pls", std::to_string(pls.OperatingEnviroment) + ":" + Hex(pls.Data));
    num("rowsbelow", f.OutlineSummaryRowsBelowDetail());
    num("colsright", f.OutlineSummaryColsRightOfDetail());
    num("autostyles", f.OutlineAutomaticStyles());
    std::string levels;
    for (std::int32_t r = 1; r <= f.MaxRow(); ++r)
        if (f.GetRowOutlineLevel(r))
            levels += (levels.empty() ? "" : ",") + std::to_string(r) + ":" + std::to_string(f.GetRowOutlineLevel(r));
    line("rowlevels", levels);
    levels.clear();
    for (std::int32_t c = 1; c <= 256; ++c)
        if (f.GetColOutlineLevel(c))
            levels += (levels.empty() ? "" : ",") + std::to_string(c) + ":" + std::to_string(f.GetColOutlineLevel(c));
    line("collevels", levels);
    std::int32_t a = 0, b = 0;
    f.GetFrozenPanes(a, b);
    line("freeze", std::to_string(a) + "," + std::to_string(b));
    f.GetSplitWindow(a, b);
    line("split", std::to_string(a) + "," + std::to_string(b));
    const TXlsCellRange r = f.GetAutoFilterRange();
    line("autofilter", std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
                           std::to_string(r.Bottom));
    line("codename", Utf16ToUtf8(f.ActiveSheetCodeName()));
    return 0;
}

int Set(const std::string& in, const std::string& out, int sheet, const std::vector<std::string>& pairs) {
    TXLSFile f;
    if (in.rfind("new:", 0) == 0)
        f.NewFile(std::stoi(in.substr(4)));
    else
        f.OpenFile(in);
    f.SetActiveSheet(sheet);
    for (const std::string& p : pairs) {
        const std::size_t eq = p.find('=');
        if (eq == std::string::npos) throw Exception("not key=value: " + p);
        const std::string k = p.substr(0, eq), v = p.substr(eq + 1);
        auto flag = [&] { return v == "1"; };
        if (k == "header")
            f.SetPageHeader(Utf8ToUtf16(v));
        else if (k == "footer")
            f.SetPageFooter(Utf8ToUtf16(v));
        else if (k == "gridlines")
            f.SetShowGridLines(flag());
        else if (k == "gridheaders")
            f.SetShowGridHeaders(flag());
        else if (k == "printgridlines")
            f.SetPrintGridLines(flag());
        else if (k == "zoom")
            f.SetSheetZoom(std::stoi(v));
        else if (k == "margins") {
            const auto d = Doubles(v);
            if (d.size() != 6) throw Exception("margins: six numbers");
            f.SetMargins(TXlsMargins{d[0], d[1], d[2], d[3], d[4], d[5]});
        } else if (k == "fitpages") {
            const auto i = Ints(v);
            f.SetPrintNumberOfHorizontalPages(static_cast<std::uint16_t>(i.at(0)));
            f.SetPrintNumberOfVerticalPages(static_cast<std::uint16_t>(i.at(1)));
        } else if (k == "scale")
            f.SetPrintScale(std::stoi(v));
        else if (k == "options")
            f.SetPrintOptions(static_cast<std::uint8_t>(std::stoi(v)));
        else if (k == "fit")
            f.SetPrintToFit(flag());
        else if (k == "hcenter")
            f.SetPrintHCentered(flag());
        else if (k == "vcenter")
            f.SetPrintVCentered(flag());
        else if (k == "copies")
            f.SetPrintCopies(std::stoi(v));
        else if (k == "paper")
            f.SetPrintPaperSize(std::stoi(v));
        else if (k == "xres")
            f.SetPrintXResolution(std::stoi(v));
        else if (k == "yres")
            f.SetPrintYResolution(std::stoi(v));
        else if (k == "pls") {
            const std::size_t colon = v.find(':');
            f.SetPrinterDriverSettings(
                TPrinterDriverSettings{static_cast<std::uint16_t>(std::stoi(v.substr(0, colon))),
                                       colon == std::string::npos ? Bytes() : Unhex(v.substr(colon + 1))});
        } else if (k == "rowsbelow")
            f.SetOutlineSummaryRowsBelowDetail(flag());
        else if (k == "colsright")
            f.SetOutlineSummaryColsRightOfDetail(flag());
        else if (k == "autostyles")
            f.SetOutlineAutomaticStyles(flag());
        else if (k == "rowlevel") {
            const auto i = Ints(v);
            f.SetRowOutlineLevel(i.at(0), i.at(1), i.at(2));
        } else if (k == "collevel") {
            const auto i = Ints(v);
            f.SetColOutlineLevel(i.at(0), i.at(1), i.at(2));
        } else if (k == "freeze") {
            const auto i = Ints(v);
            f.FreezePanes(i.at(0), i.at(1));
        } else if (k == "split") {
            const auto i = Ints(v);
            f.SplitWindow(i.at(0), i.at(1));
        } else if (k == "autofilter") {
            if (v == "none") {
                f.RemoveAutoFilter();
            } else {
                const auto i = Ints(v);
                f.SetAutoFilter(i.at(0), i.at(1), i.at(2));
            }
        } else if (k == "cell") {
            // row,col,text: typed as the typed cell writer does.
            const std::size_t c1 = v.find(','), c2 = v.find(',', c1 + 1);
            f.SetCellString(std::stoi(v.substr(0, c1)), std::stoi(v.substr(c1 + 1, c2 - c1 - 1)),
                            Utf8ToUtf16(v.substr(c2 + 1)), u"", u"");
        } else if (k == "autofitcol") {
            const auto i = Ints(v);
            f.AutofitCol(i.at(0), i.at(1), false, 1);
        } else if (k == "autofitrow") {
            const auto i = Ints(v);
            f.AutofitRow(i.at(0), i.at(1), true, false, 1);
        } else if (k == "codename")
            f.SetActiveSheetCodeName(Utf8ToUtf16(v));
        else if (k == "selected")
            f.SelectSheet(f.ActiveSheet());  // the sheet the file opens on
        else
            throw Exception("unknown key: " + k);
    }
    WriteFile(out, f.SaveToBytes());
    return 0;
}

int Resave(const std::string& outFolder, const std::vector<std::string>& files) {
    for (const std::string& in : files) {
        const std::string name = in.substr(in.find_last_of('/') + 1);
        std::string outcome = "saved";
        try {
            TXLSFile f;
            f.OpenFile(in);
            WriteFile(outFolder + "/" + name, f.SaveToBytes());
        } catch (const Exception& e) {
            outcome = e.Message();
        } catch (const std::exception& e) {
            outcome = std::string("failed: ") + e.what();
        }
        std::printf("%s\t%s\n", name.c_str(), outcome.c_str());
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  xlstool template <out file | ->\n"
                 "  xlstool streams <file>\n"
                 "  xlstool cat <file> <stream>\n"
                 "  xlstool records <file> [stream]\n"
                 "  xlstool replace <in file> <stream> <data file> <out file> [storage to delete...]\n"
                 "  xlstool settings <file> [sheet]\n"
                 "  xlstool set <in file | new:SHEETS> <out file> <sheet> key=value...\n"
                 "  xlstool resave <out folder> <file>...\n");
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
        if (args.size() == 2 && args[0] == "streams") return Streams(args[1]);
        if (args.size() == 3 && args[0] == "cat") return Cat(args[1], args[2]);
        if ((args.size() == 2 || args.size() == 3) && args[0] == "records")
            return Records(args[1], args.size() == 3 ? args[2] : "Workbook");
        if (args.size() >= 5 && args[0] == "replace") {
            std::vector<std::u16string> deletes;
            for (std::size_t i = 5; i < args.size(); ++i) deletes.push_back(Utf8ToUtf16(args[i]));
            return Replace(args[1], args[2], args[3], args[4], deletes);
        }
        if ((args.size() == 2 || args.size() == 3) && args[0] == "settings")
            return Settings(args[1], args.size() == 3 ? std::optional<int>(std::stoi(args[2])) : std::nullopt);
        if (args.size() >= 4 && args[0] == "set")
            return Set(args[1], args[2], std::stoi(args[3]), std::vector<std::string>(args.begin() + 4, args.end()));
        if (args.size() >= 2 && args[0] == "resave")
            return Resave(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    } catch (const Exception& e) {
        std::fprintf(stderr, "xlstool: %s\n", e.Message().c_str());
        return 1;
    } catch (const std::invalid_argument&) {
        std::fprintf(stderr, "xlstool: a number was expected\n");
        return 1;
    } catch (const std::out_of_range&) {
        std::fprintf(stderr, "xlstool: a number or list is out of range\n");
        return 1;
    }
    return Usage();
}
