// Draws the menu page's image list at build time: seven 16 x 16 pictures
// with a transparent background (open, zoom out, zoom in, save, cut, copy,
// paste), written as PNG files MENUICON<n>.png into the folder given on the
// command line. Usage: gen_menu_icons FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "demo/tools/IconPainter.h"

namespace {

using namespace qor::icons;

constexpr int kSide = 16;

void Magnifier(std::vector<Layer>& layers, bool plus) {
    const P c{6.5, 6.5};
    layers.push_back({[=](P p) { return NearSegment(p, {10, 10}, {14.5, 14.5}, 1.6); }, {90, 60, 30}});
    layers.push_back({[=](P p) { return InDisc(p, c, 4.6); }, {225, 240, 255}});
    layers.push_back({[=](P p) { return InRing(p, c, 4.4, 5.8); }, {50, 70, 110}});
    layers.push_back(
        {[=](P p) { return InRect(p, 4, 6, 9, 7.2) || (plus && InRect(p, 5.9, 4, 7.1, 9.1)); }, {20, 40, 90}});
}

std::vector<std::vector<Layer>> Icons() {
    std::vector<std::vector<Layer>> icons(7);
    // Open: a yellow folder with its lid tilted open.
    icons[0].push_back({[](P p) { return InRect(p, 1, 3, 7, 5) || InRect(p, 1, 4, 13, 14); }, {150, 110, 20}});
    icons[0].push_back({[](P p) { return InRect(p, 2, 5, 12, 13); }, {240, 200, 80}});
    icons[0].push_back(
        {[](P p) { return p.y >= 7 && p.y < 14 && p.x >= 3 + (14 - p.y) * 0.3 && p.x < 15.5 - (14 - p.y) * 0.3; },
         {250, 225, 120}});
    Magnifier(icons[1], false);
    Magnifier(icons[2], true);
    // Save: a blue disk with its label and shutter.
    icons[3].push_back({[](P p) { return InRect(p, 1, 1, 15, 15); }, {30, 60, 130}});
    icons[3].push_back({[](P p) { return InRect(p, 3, 2, 13, 8); }, {245, 245, 245}});
    icons[3].push_back({[](P p) { return InRect(p, 4, 10, 12, 15); }, {180, 190, 205}});
    icons[3].push_back({[](P p) { return InRect(p, 9, 11, 11, 14); }, {30, 60, 130}});
    // Cut: scissors, two blades crossing over two handles.
    icons[4].push_back({[](P p) {
                            return NearSegment(p, {4.5, 1}, {10, 10}, 0.9) || NearSegment(p, {11.5, 1}, {6, 10}, 0.9);
                        },
                        {120, 125, 135}});
    icons[4].push_back({[](P p) {
                            return InRing(p, {4.5, 12}, 1.4, 2.8) || InRing(p, {11.5, 12}, 1.4, 2.8);
                        },
                        {200, 30, 30}});
    // Copy: two pages, one over the other.
    Page(icons[5], 1, 1, 10, 12, {70, 80, 100}, {255, 255, 255});
    Page(icons[5], 6, 4, 15, 15, {70, 80, 100}, {255, 255, 255});
    icons[5].push_back(
        {[](P p) { return InRect(p, 8, 7, 13, 7.8) || InRect(p, 8, 9.5, 13, 10.3) || InRect(p, 8, 12, 11, 12.8); },
         {120, 140, 190}});
    // Paste: a clipboard with a page on it.
    icons[6].push_back({[](P p) { return InRect(p, 2, 2, 14, 15); }, {140, 95, 45}});
    Page(icons[6], 4, 5, 12, 14, {90, 90, 90}, {255, 255, 255});
    icons[6].push_back({[](P p) { return InRect(p, 5.5, 1, 10.5, 4); }, {170, 170, 175}});
    return icons;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_menu_icons FOLDER\n");
        return 2;
    }
    const auto icons = Icons();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const std::string path = std::string(argv[1]) + "/MENUICON" + std::to_string(i) + ".png";
        std::ofstream out(path, std::ios::binary);
        out << qor::EncodeImage(Draw(icons[i], kSide), qor::TImageFormat::Png);
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
