// Build-time generator of the empty workbook every new spreadsheet starts
// from: one empty worksheet "Sheet1" in a compound document of 13,824 bytes.
// The records are written from their field values here; the result is read
// back through the engine's own container and checked before it is kept.
//
//   gen_empty_workbook <output file>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "spreadsheet/file/Messages.h"
#include "spreadsheet/storage/CompoundDocument.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Sizes the rest of the engine relies on.
constexpr std::size_t GlobalsSize = 1441;
constexpr std::size_t RecordsSize = 1704;
constexpr std::size_t DefColWidthPos = 1625;
constexpr std::size_t StreamSize = 4096;
constexpr std::size_t FileSize = 13824;
constexpr std::size_t SectorSize = 512;

// Fixed time stamp of the summary streams (2000-01-01 00:00 UTC as a
// FILETIME), so every build yields the same bytes.
constexpr std::uint64_t TemplateFileTime = 125911584000000000ull;

// Field-by-field little-endian writer.
class Out {
public:
    Out& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Out& u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        return u8(static_cast<std::uint8_t>(v >> 8));
    }
    Out& u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        return u16(static_cast<std::uint16_t>(v >> 16));
    }
    Out& u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        return u32(static_cast<std::uint32_t>(v >> 32));
    }
    Out& f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return u64(bits);
    }
    Out& bytes(const Bytes& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Out& text8(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Out& zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Out& pad4() {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
    std::size_t size() const { return b.size(); }
    Bytes b;
};

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "gen_empty_workbook: " << what << "\n";
    std::exit(1);
}

void Expect(std::size_t got, std::size_t want, const char* what) {
    if (got != want) Fail(std::string(what) + ": " + std::to_string(got) + " instead of " + std::to_string(want));
}

// ---- The workbook stream ----

void Record(Out& s, std::uint16_t id, const Bytes& data) {
    s.u16(id).u16(static_cast<std::uint16_t>(data.size())).bytes(data);
}
void Record(Out& s, std::uint16_t id, const Out& data) { Record(s, id, data.b); }
void Record16(Out& s, std::uint16_t id, std::uint16_t v) { Record(s, id, Out().u16(v)); }

Bytes Bof(std::uint16_t type) { return Out().u16(0x0600).u16(type).u16(4920).u16(1997).u32(0x0000C0C1).u32(0x0306).b; }

// Number formats of the template: index and text.
struct Format {
    std::uint16_t index;
    const char* text;
};
const Format Formats[] = {
    {5, R"("$U"\ #,##0;"$U"\ \-#,##0)"},
    {6, R"("$U"\ #,##0;[Red]"$U"\ \-#,##0)"},
    {7, R"("$U"\ #,##0.00;"$U"\ \-#,##0.00)"},
    {8, R"("$U"\ #,##0.00;[Red]"$U"\ \-#,##0.00)"},
    {42, R"(_ "$U"\ * #,##0_ ;_ "$U"\ * \-#,##0_ ;_ "$U"\ * "-"_ ;_ @_ )"},
    {41, R"(_ * #,##0_ ;_ * \-#,##0_ ;_ * "-"_ ;_ @_ )"},
    {44, R"(_ "$U"\ * #,##0.00_ ;_ "$U"\ * \-#,##0.00_ ;_ "$U"\ * "-"??_ ;_ @_ )"},
    {43, R"(_ * #,##0.00_ ;_ * \-#,##0.00_ ;_ * "-"??_ ;_ @_ )"},
};

// One XF record: general/bottom alignment, no borders, pattern colours 64
// and 65. Style XFs have no parent (0xFFF).
Bytes Xf(std::uint16_t font, std::uint16_t format, bool style, std::uint8_t usedAttributes) {
    const std::uint16_t protection = style ? 0xFFF5 : 0x0001;  // locked; style XFs: style bit and parent 0xFFF
    return Out()
        .u16(font)
        .u16(format)
        .u16(protection)
        .u8(0x20)  // horizontal general, vertical bottom
        .u8(0)     // rotation
        .u8(0)     // indent, shrink, reading order
        .u8(usedAttributes)
        .u32(0)  // border styles
        .u32(0)  // border colours, pattern
        .u16(static_cast<std::uint16_t>(64 | (65 << 7)))
        .b;
}

Bytes Globals() {
    Out s;
    Record(s, 0x0809, Bof(0x0005));
    Record16(s, 0x00E1, 1200);   // INTERFACEHDR
    Record16(s, 0x00C1, 0);      // MMS
    Record(s, 0x00E2, Bytes{});  // INTERFACEEND
    {
        // WRITEACCESS: the user name as an 8-bit string, blank-padded; a
        // new workbook names nobody.
        const std::string user;
        Out d;
        d.u16(static_cast<std::uint16_t>(user.size())).u8(0).text8(user);
        while (d.size() < 112) d.u8(' ');
        Record(s, 0x005C, d);
    }
    Record16(s, 0x0042, 1200);                                         // CODEPAGE
    Record16(s, 0x0161, 0);                                            // DSF
    Record(s, 0x01C0, Bytes{});                                        // EXCEL9FILE
    Record16(s, 0x013D, 1);                                            // TABID
    Record16(s, 0x009C, 14);                                           // FNGROUPCOUNT
    for (std::uint16_t id : {0x0019, 0x0012, 0x0013, 0x01AF, 0x01BC})  // protection records
        Record16(s, id, 0);
    Record(s, 0x003D, Out().u16(360).u16(240).u16(14940).u16(9150).u16(0x0038).u16(0).u16(0).u16(1).u16(600));
    Record16(s, 0x0040, 0);  // BACKUP
    Record16(s, 0x008D, 0);  // HIDEOBJ
    Record16(s, 0x0022, 0);  // DATEMODE: 1900
    Record16(s, 0x000E, 1);  // PRECISION
    Record16(s, 0x01B7, 0);  // REFRESHALL
    Record16(s, 0x00DA, 0);  // BOOKBOOL
    for (int i = 0; i < 4; ++i) {
        Out d;
        d.u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0x7F);
        d.u8(5).u8(1);  // 5 characters, 16-bit
        for (char c : std::string("Arial")) d.u16(static_cast<std::uint16_t>(c));
        Record(s, 0x0031, d);
    }
    for (const Format& f : Formats) {
        const std::string text = f.text;
        Record(s, 0x041E, Out().u16(f.index).u16(static_cast<std::uint16_t>(text.size())).u8(0).text8(text));
    }
    Record(s, 0x00E0, Xf(0, 0, true, 0));
    for (std::uint16_t font : {1, 1, 2, 2}) Record(s, 0x00E0, Xf(font, 0, true, 0xF4));
    for (int i = 5; i <= 14; ++i) Record(s, 0x00E0, Xf(0, 0, true, 0xF4));
    Record(s, 0x00E0, Xf(0, 0, false, 0));
    for (std::uint16_t format : {43, 41, 44, 42, 9}) Record(s, 0x00E0, Xf(1, format, true, 0xF8));
    // Built-in styles: XF, style number, level.
    const std::uint16_t styles[][2] = {{16, 3}, {17, 6}, {18, 4}, {19, 7}, {0, 0}, {20, 5}};
    for (const auto& st : styles)
        Record(s, 0x0293,
               Out().u16(static_cast<std::uint16_t>(0x8000 | st[0])).u8(static_cast<std::uint8_t>(st[1])).u8(0xFF));
    Record16(s, 0x0160, 0);  // USESELFS
    Record(s, 0x0085, Out().u32(GlobalsSize).u8(0).u8(0).u8(6).u8(0).text8("Sheet1"));
    Record(s, 0x008C, Out().u16(1).u16(598));                 // COUNTRY
    Record(s, 0x01C1, Out().u16(0x01C1).u16(0).u32(114210));  // RECALCID
    Record(s, 0x00FC, Out().u32(0).u32(0));                   // SST
    Record16(s, 0x00FF, 8);                                   // EXTSST
    // BOOKEXT: future-record header (id, flags, 8 reserved), size 21, no
    // options set.
    Record(s, 0x0863, Out().u16(0x0863).u16(0).zeros(8).u32(21).u32(0).u8(0));
    Record(s, 0x000A, Bytes{});
    return s.b;
}

Bytes Worksheet() {
    Out s;
    Record(s, 0x0809, Bof(0x0010));
    Record(s, 0x020B, Out().u32(0).u32(0).u32(0).u32(DefColWidthPos));  // INDEX
    Record16(s, 0x000D, 1);                                             // CALCMODE
    Record16(s, 0x000C, 100);                                           // CALCCOUNT
    Record16(s, 0x000F, 1);                                             // REFMODE
    Record16(s, 0x0011, 0);                                             // ITERATION
    Record(s, 0x0010, Out().f64(0.001));                                // DELTA
    Record16(s, 0x005F, 1);                                             // SAVERECALC
    Record16(s, 0x002A, 0);                                             // PRINTHEADERS
    Record16(s, 0x002B, 0);                                             // PRINTGRIDLINES
    Record16(s, 0x0082, 1);                                             // GRIDSET
    Record(s, 0x0080, Out().zeros(8));                                  // GUTS
    Record(s, 0x0225, Out().u16(0).u16(255));                           // DEFAULTROWHEIGHT
    Record16(s, 0x0081, 0x04C1);                                        // WSBOOL
    Record(s, 0x0014, Bytes{});                                         // HEADER
    Record(s, 0x0015, Bytes{});                                         // FOOTER
    Record16(s, 0x0083, 0);                                             // HCENTER
    Record16(s, 0x0084, 0);                                             // VCENTER
    Record(s, 0x00A1, Out().u16(0).u16(255).u16(1).u16(1).u16(1).u16(0x0004).u16(0).u16(0).f64(0.5).f64(0.5).u16(0));
    if (s.size() + GlobalsSize != DefColWidthPos) Fail("DEFCOLWIDTH is not where INDEX says");
    Record16(s, 0x0055, 8);                                                                  // DEFCOLWIDTH
    Record(s, 0x0200, Out().zeros(14));                                                      // DIMENSIONS
    Record(s, 0x023E, Out().u16(0x06B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0));  // WINDOW2
    Record(s, 0x001D, Out().u8(3).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u8(0).u8(0));    // SELECTION
    Record(s, 0x00EF, Bytes{0x00, 0x00, 0x37, 0x00, 0x00, 0x00});                            // PHONETICPR
    Record(s, 0x000A, Bytes{});
    return s.b;
}

// ---- Property sets ----

enum : std::uint16_t {
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_LPSTR = 30,
    VT_FILETIME = 64,
    VT_VECTOR = 0x1000
};

// One property: id and its typed value bytes.
struct Property {
    std::uint32_t id;
    Bytes value;
};

Out& LpStr(Out& o, const std::string& s) {
    o.u32(static_cast<std::uint32_t>(s.size() + 1)).text8(s).u8(0);
    return o.pad4();
}
Bytes I2(std::uint16_t v) { return Out().u16(VT_I2).u16(0).u16(v).u16(0).b; }
Bytes I4(std::uint32_t v) { return Out().u16(VT_I4).u16(0).u32(v).b; }
Bytes Bool(bool v) { return Out().u16(VT_BOOL).u16(0).u16(v ? 0xFFFF : 0).u16(0).b; }
Bytes Str(const std::string& s) {
    Out o;
    o.u16(VT_LPSTR).u16(0);
    return LpStr(o, s).b;
}
Bytes FileTime(std::uint64_t t) { return Out().u16(VT_FILETIME).u16(0).u64(t).b; }

// A property-set stream with one section, padded with zeros to 4096 bytes.
Bytes PropertySet(const std::uint8_t (&fmtid)[16], const std::vector<Property>& props) {
    Out section;
    const std::uint32_t headerSize = 8 + 8 * static_cast<std::uint32_t>(props.size());
    Out values;
    std::vector<std::uint32_t> offsets;
    for (const Property& p : props) {
        offsets.push_back(headerSize + static_cast<std::uint32_t>(values.size()));
        values.bytes(p.value).pad4();
    }
    section.u32(headerSize + static_cast<std::uint32_t>(values.size())).u32(static_cast<std::uint32_t>(props.size()));
    for (std::size_t i = 0; i < props.size(); ++i) section.u32(props[i].id).u32(offsets[i]);
    section.bytes(values.b);

    Out s;
    s.u16(0xFFFE).u16(0).u32(0x00020006).zeros(16).u32(1);  // byte order, version, system, class id, one section
    s.bytes(Bytes(fmtid, fmtid + 16)).u32(48);
    s.bytes(section.b);
    if (s.size() > StreamSize) Fail("property set too large");
    s.zeros(StreamSize - s.size());
    return s.b;
}

const std::uint8_t SummaryFmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                       0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
const std::uint8_t DocSummaryFmtid[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                          0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

Bytes SummaryInformation() {
    return PropertySet(SummaryFmtid, {
                                         {1, I2(1252)},                     // code page
                                         {18, Str("Qor Web Controls")},     // application
                                         {12, FileTime(TemplateFileTime)},  // created
                                         {13, FileTime(TemplateFileTime)},  // last saved
                                         {19, I4(0)},                       // security
                                     });
}

Bytes DocumentSummaryInformation() {
    Out headings;
    headings.u16(VT_VECTOR | VT_VARIANT).u16(0).u32(2);
    headings.bytes(Str("Worksheets")).bytes(I4(1));
    Out parts;
    parts.u16(VT_VECTOR | VT_LPSTR).u16(0).u32(1);
    LpStr(parts, "Sheet1");
    return PropertySet(DocSummaryFmtid, {
                                            {1, I2(1252)},         // code page
                                            {16, Bool(false)},     // links up to date
                                            {11, Bool(false)},     // scale
                                            {12, headings.b},      // heading pairs
                                            {13, parts.b},         // titles of parts
                                            {23, I4(0x00010000)},  // application version
                                        });
}

// ---- The compound document ----

void DirEntry(Out& d, const std::u16string& name, std::uint8_t type, std::int32_t left, std::int32_t right,
              std::int32_t child, std::uint32_t start, std::uint32_t size) {
    const std::size_t begin = d.size();
    for (char16_t c : name) d.u16(c);
    d.zeros(64 - 2 * name.size());
    d.u16(static_cast<std::uint16_t>(2 * name.size() + 2)).u8(type).u8(1 /* black */);
    d.u32(static_cast<std::uint32_t>(left))
        .u32(static_cast<std::uint32_t>(right))
        .u32(static_cast<std::uint32_t>(child));
    d.zeros(16 + 4 + 8 + 8);  // class id, state bits, created, modified
    d.u32(start).u32(size).u32(0);
    Expect(d.size() - begin, 128, "directory entry size");
}

Bytes Document(const Bytes& workbook, const Bytes& summary, const Bytes& docSummary) {
    using qor::ENDOFCHAIN;
    using qor::FATSECT;
    using qor::FREESECT;
    Out h;
    h.bytes(Bytes(std::begin(qor::Ole2Signature), std::end(qor::Ole2Signature))).zeros(16);
    h.u16(0x003E).u16(3).u16(0xFFFE).u16(9).u16(6).zeros(6);
    h.u32(0)        // directory sectors (version 3: 0)
        .u32(1)     // FAT sectors
        .u32(25)    // first directory sector
        .u32(0)     // transaction signature
        .u32(4096)  // mini-stream cutoff
        .u32(ENDOFCHAIN)
        .u32(0)  // no mini FAT
        .u32(ENDOFCHAIN)
        .u32(0);  // no DIFAT sectors
    h.u32(24);
    for (int i = 1; i < 109; ++i) h.u32(FREESECT);
    Expect(h.size(), SectorSize, "header size");

    Out fat;
    for (std::uint32_t stream = 0; stream < 3; ++stream)
        for (std::uint32_t i = 0; i < 8; ++i) fat.u32(i == 7 ? ENDOFCHAIN : stream * 8 + i + 1);
    fat.u32(FATSECT).u32(ENDOFCHAIN);
    while (fat.size() < SectorSize) fat.u32(FREESECT);

    // The root's child is the summary stream, between "Workbook" and the
    // document summary in the directory's order (shorter names first).
    Out dir;
    DirEntry(dir, u"Root Entry", qor::STGTY_ROOT, -1, -1, 2, ENDOFCHAIN, 0);
    DirEntry(dir, u"Workbook", qor::STGTY_STREAM, -1, -1, -1, 0, StreamSize);
    DirEntry(dir, u"\x05SummaryInformation", qor::STGTY_STREAM, 1, 3, -1, 8, StreamSize);
    DirEntry(dir,
             u"\x05"
             u"DocumentSummaryInformation",
             qor::STGTY_STREAM, -1, -1, -1, 16, StreamSize);

    Out doc;
    doc.bytes(h.b).bytes(workbook).bytes(summary).bytes(docSummary).bytes(fat.b).bytes(dir.b);
    return doc.b;
}

// Reads the result back through the engine's container and checks the
// record layout.
void Verify(const Bytes& file, const Bytes& summary, const Bytes& docSummary) {
    Expect(file.size(), FileSize, "file size");
    qor::TOle2MemoryStream s(file);
    qor::TOle2File f(s);
    f.SelectStream(u"\x05SummaryInformation");
    if (f.ReadAll() != summary) Fail("summary stream does not read back");
    f.SelectStream(
        u"\x05"
        u"DocumentSummaryInformation");
    if (f.ReadAll() != docSummary) Fail("document summary stream does not read back");
    f.SelectStream(u"Workbook");
    Expect(static_cast<std::size_t>(f.Length()), StreamSize, "workbook stream size");
    std::size_t pos = 0, globalsEnd = 0, records = 0;
    int eofs = 0;
    while (eofs < 2) {
        std::uint8_t hdr[4];
        f.ReadMem(hdr, 4);
        const std::uint16_t id = qor::GetWord(hdr, 0), size = qor::GetWord(hdr, 2);
        Bytes data(size);
        f.ReadMem(data.data(), size);
        if (id == 0x0085 && qor::GetCardinal(data.data(), 0) != GlobalsSize)
            Fail("BOUNDSHEET does not point at the sheet");
        pos += 4 + size;
        ++records;
        if (id == 0x000A && ++eofs == 1) globalsEnd = pos;
    }
    Expect(globalsEnd, GlobalsSize, "globals size");
    Expect(pos, RecordsSize, "records size");
    Expect(records, 94, "record count");
    Bytes rest(StreamSize - pos);
    f.ReadMem(rest.data(), rest.size());
    for (std::uint8_t b : rest)
        if (b != 0) Fail("workbook stream is not zero-padded");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gen_empty_workbook <output file>\n";
        return 2;
    }
    try {
        Bytes workbook = Globals();
        Expect(workbook.size(), GlobalsSize, "globals size");
        const Bytes sheet = Worksheet();
        workbook.insert(workbook.end(), sheet.begin(), sheet.end());
        Expect(workbook.size(), RecordsSize, "records size");
        workbook.resize(StreamSize, 0);
        const Bytes summary = SummaryInformation();
        const Bytes docSummary = DocumentSummaryInformation();
        const Bytes file = Document(workbook, summary, docSummary);
        Verify(file, summary, docSummary);
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out) Fail(std::string("cannot write ") + argv[1]);
    } catch (const qor::Exception& e) {
        Fail(e.Message());
    }
    return 0;
}
