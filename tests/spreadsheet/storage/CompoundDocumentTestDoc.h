/*
 * Turns a flat list of entries into the bytes of one container file, wholly in memory. Build
 * places the data as sector chains in a fixed order: big streams, the mini stream, the mini FAT,
 * the directory and finally the FAT, which can only be sized once the other sectors are counted.
 * Each chain hands back its first sector, and those numbers end up in the directory entries or in
 * the header. Pattern supplies repeatable stream contents, and NameLess gives the order in which
 * siblings are put into their tree.
 */
#pragma once
// Builds compound documents for the container tests, independently of the
// container: storages, big streams, small streams in a mini stream, 512- or
// 4096-byte sectors. Directory trees are balanced and ordered the way the
// format compares names (length first, then upper case).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor::testdoc {

// One storage or stream to be written. Its position in the list fixes its directory number: the
// first entry is number 1, so a child of it has parent 1.
struct Entry {
    std::u16string name;
    int type = 2;    // 1 storage, 2 stream
    int parent = 0;  // index into the entry list + 1; 0 is the root
    // Only streams have their data put into sectors; under 4096 bytes it goes to the mini stream,
    // from 4096 on to sectors of its own.
    std::vector<std::uint8_t> data;
};

// Writes in little-endian order over bytes that exist already: b must reach at least to pos + 4,
// as nothing is grown or checked here.
inline void Put32(std::vector<std::uint8_t>& b, std::size_t pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void Put16(std::vector<std::uint8_t>& b, std::size_t pos, std::uint16_t v) {
    b[pos] = static_cast<std::uint8_t>(v);
    b[pos + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The bytes depend on n and seed alone, so a test can call this again to get the expected
// contents. A shorter pattern is the beginning of a longer one with the same seed.
inline std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short period, so the byte is taken from
        // bits 16 to 23.
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return v;
}

inline bool NameLess(const std::u16string& a, const std::u16string& b) {
    // Length decides before any letter does: "Z" sorts before "AA".
    if (a.size() != b.size()) return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        // Only a to z are folded; other characters compare by their code unit. Names differing in
        // case alone are equal, so neither is less than the other.
        if (x >= u'a' && x <= u'z') x -= 32;
        if (y >= u'a' && y <= u'z') y -= 32;
        if (x != y) return x < y;
    }
    return false;
}

// Builds a document. Entries get directory numbers 1.. in list order.
inline std::vector<std::uint8_t> Build(const std::vector<Entry>& entries, unsigned sectorShift = 9) {
    // P is the sector size in bytes and E the number of 4-byte FAT entries in one sector: 512 and
    // 128 for shift 9, 4096 and 1024 for shift 12.
    const std::uint32_t P = 1u << sectorShift, E = P / 4;
    const std::uint32_t EOC = 0xFFFFFFFE, FREE = 0xFFFFFFFF, FATS = 0xFFFFFFFD;
    std::vector<std::vector<std::uint8_t>> sectors;
    std::vector<std::uint32_t> fat;
    // Appends data as consecutive sectors, the last padded with zeros, and returns the first
    // sector number. Empty data takes no sector and gives EOC.
    auto addChain = [&](const std::vector<std::uint8_t>& data) -> std::uint32_t {
        if (data.empty()) return EOC;
        const std::uint32_t first = static_cast<std::uint32_t>(sectors.size());
        for (std::size_t ofs = 0; ofs < data.size(); ofs += P) {
            std::vector<std::uint8_t> s(P, 0);
            std::copy(data.begin() + ofs, data.begin() + std::min<std::size_t>(ofs + P, data.size()), s.begin());
            sectors.push_back(std::move(s));
            // The sector is already pushed, so sectors.size() is the number of the next one.
            // Sectors and fat grow together, which keeps fat[i] the link of sector i.
            fat.push_back(ofs + P >= data.size() ? EOC : static_cast<std::uint32_t>(sectors.size()));
        }
        return first;
    };
    const std::size_t n = entries.size() + 1;
    std::vector<std::uint32_t> start(n, EOC), size(n, 0);
    // Small streams into the mini stream.
    std::vector<std::uint8_t> mini;
    std::vector<std::uint32_t> miniFat;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        size[i + 1] = static_cast<std::uint32_t>(e.data.size());
        if (e.type != 2 || e.data.empty() || e.data.size() >= 4096) continue;
        // Small streams start at a 64-byte unit of the mini stream, not at a sector. A first
        // stream of 100 bytes takes units 0 and 1, with links 1 and EOC, and the next one starts
        // at 2.
        start[i + 1] = static_cast<std::uint32_t>(mini.size() / 64);
        for (std::size_t ofs = 0; ofs < e.data.size(); ofs += 64) {
            std::vector<std::uint8_t> m(64, 0);
            std::copy(e.data.begin() + ofs, e.data.begin() + std::min<std::size_t>(ofs + 64, e.data.size()), m.begin());
            mini.insert(mini.end(), m.begin(), m.end());
            miniFat.push_back(ofs + 64 >= e.data.size() ? EOC : static_cast<std::uint32_t>(mini.size() / 64));
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].type == 2 && entries[i].data.size() >= 4096) start[i + 1] = addChain(entries[i].data);
    // The root entry owns the mini stream, so this has to wait until the small streams are
    // gathered. Its size is a multiple of 64 because each unit is padded.
    start[0] = addChain(mini);
    size[0] = static_cast<std::uint32_t>(mini.size());
    std::uint32_t miniFatStart = EOC, miniFatCount = 0;
    if (!miniFat.empty()) {
        // Rounded up to whole sectors; the 0xFF filling makes the unused entries read as FREE.
        std::vector<std::uint8_t> mf(((miniFat.size() * 4 + P - 1) / P) * P, 0xFF);
        for (std::size_t i = 0; i < miniFat.size(); ++i) Put32(mf, 4 * i, miniFat[i]);
        miniFatStart = addChain(mf);
        miniFatCount = static_cast<std::uint32_t>(mf.size() / P);
    }
    // Directory with balanced trees.
    std::vector<std::int32_t> left(n, -1), right(n, -1), child(n, -1);
    // Makes the middle of the sorted range the root and recurses into both halves: of five kids,
    // the third is on top. An empty range gives -1, which is later written as 0xFFFFFFFF.
    std::function<std::int32_t(std::vector<std::int32_t>&, int, int)> tree = [&](std::vector<std::int32_t>& v, int lo,
                                                                                 int hi) -> std::int32_t {
        if (lo > hi) return -1;
        const int mid = (lo + hi) / 2;
        left[v[mid]] = tree(v, lo, mid - 1);
        right[v[mid]] = tree(v, mid + 1, hi);
        return v[mid];
    };
    for (std::size_t p = 0; p < n; ++p) {
        std::vector<std::int32_t> kids;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (static_cast<std::size_t>(entries[i].parent) == p) kids.push_back(static_cast<std::int32_t>(i + 1));
        // Kids hold directory numbers, one higher than the list index, hence the - 1 in the
        // comparison.
        std::sort(kids.begin(), kids.end(),
                  [&](std::int32_t a, std::int32_t b) { return NameLess(entries[a - 1].name, entries[b - 1].name); });
        child[p] = tree(kids, 0, static_cast<int>(kids.size()) - 1);
    }
    const std::size_t perDir = P / 128;
    std::vector<std::uint8_t> dir(((n + perDir - 1) / perDir) * P, 0);
    for (std::size_t k = 0; k < dir.size() / 128; ++k) {
        const std::size_t o = k * 128;
        // Set for the padding slots too, since a zero here would name the root entry.
        Put32(dir, o + 68, 0xFFFFFFFF);
        Put32(dir, o + 72, 0xFFFFFFFF);
        Put32(dir, o + 76, 0xFFFFFFFF);
        if (k >= n) continue;
        const std::u16string name = k == 0 ? std::u16string(u"Root Entry") : entries[k - 1].name;
        for (std::size_t i = 0; i < name.size(); ++i) Put16(dir, o + 2 * i, name[i]);
        // The length is in bytes and counts the closing zero: "Root Entry" gives 22. A name may
        // have at most 31 characters, or it would run into this field at offset 64.
        Put16(dir, o + 64, static_cast<std::uint16_t>(2 * name.size() + 2));
        dir[o + 66] = static_cast<std::uint8_t>(k == 0 ? 5 : entries[k - 1].type);
        dir[o + 67] = 1;
        Put32(dir, o + 68, static_cast<std::uint32_t>(left[k]));
        Put32(dir, o + 72, static_cast<std::uint32_t>(right[k]));
        Put32(dir, o + 76, static_cast<std::uint32_t>(child[k]));
        Put32(dir, o + 116, start[k]);
        Put32(dir, o + 120, size[k]);
    }
    const std::uint32_t dirStart = addChain(dir);
    // FAT sectors at the end (no DIFAT sectors: up to 109 FAT sectors).
    std::uint32_t F = 1;
    while ((sectors.size() + F + E - 1) / E > F) ++F;
    const std::uint32_t fatStart = static_cast<std::uint32_t>(sectors.size());
    for (std::uint32_t i = 0; i < F; ++i) fat.push_back(FATS);
    fat.resize(F * E, FREE);
    // The header fills a whole sector, so sector k begins at byte (k + 1) * P.
    std::vector<std::uint8_t> out(P, 0);
    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(sig, sig + 8, out.begin());
    Put16(out, 24, 0x3E);
    Put16(out, 26, sectorShift == 12 ? 4 : 3);
    Put16(out, 28, 0xFFFE);
    Put16(out, 30, static_cast<std::uint16_t>(sectorShift));
    Put16(out, 32, 6);
    // The count of directory sectors is given only with 4096-byte sectors; it stays zero with
    // 512-byte ones.
    if (sectorShift == 12) Put32(out, 40, static_cast<std::uint32_t>(dir.size() / P));
    Put32(out, 44, F);
    Put32(out, 48, dirStart);
    // The limit below which a stream is looked up in the mini stream; it must agree with the 4096
    // used above to place the data.
    Put32(out, 56, 4096);
    Put32(out, 60, miniFatStart);
    Put32(out, 64, miniFatCount);
    Put32(out, 68, EOC);
    Put32(out, 72, 0);
    for (std::uint32_t i = 0; i < 109; ++i) Put32(out, 76 + 4 * i, i < F ? fatStart + i : FREE);
    for (auto& s : sectors) out.insert(out.end(), s.begin(), s.end());
    std::vector<std::uint8_t> fatBytes(F * P);
    for (std::size_t i = 0; i < fat.size(); ++i) Put32(fatBytes, 4 * i, fat[i]);
    // The FAT has to follow the other sectors directly, as its sectors were numbered from
    // fatStart.
    out.insert(out.end(), fatBytes.begin(), fatBytes.end());
    return out;
}

}  // namespace qor::testdoc
