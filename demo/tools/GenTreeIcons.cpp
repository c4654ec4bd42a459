// Draws the tree page's node pictures at build time, 16 x 16 with a
// transparent background, into the folder given on the command line (the
// files folder). Usage: gen_tree_icons FOLDER
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "demo/tools/IconPainter.h"

namespace {

using namespace qor::icons;

// Each node picture is a stack of layers, a layer being a test for whether a point lies inside a
// shape together with its colour. Small builders supply the stacks that several pictures share,
// and the rest is added picture by picture. The finished list holds file name, format and layers,
// and the entry point renders, encodes and writes the entries in turn. Layers are listed from back
// to front, so their order is part of each design.
constexpr int kSide = 16;
// Middle of the 16-unit drawing area. The shapes use fixed coordinates around it, so a new kSide
// alone would not rescale them.
constexpr P kCentre{8, 8};

struct Icon {
    const char* file;
    // Chosen separately from the extension in file, so the two have to be kept in agreement by
    // hand.
    qor::TImageFormat format;
    std::vector<Layer> layers;
};

// atan2 yields -pi to pi, so negative angles are shifted to give 0 to 2 pi. As y grows downwards,
// angles run clockwise from the right: the point (8, 4) gives -1.57, which becomes 4.71. The upper
// bound is excluded so that adjoining sectors do not overlap.
bool InSector(P p, double from, double to) {
    double a = std::atan2(p.y - kCentre.y, p.x - kCentre.x);
    if (a < 0) a += 2 * M_PI;
    return a >= from && a < to;
}

// Four panes in a window frame, each tinted.
std::vector<Layer> Panes(Rgb back, Rgb a, Rgb b, Rgb c, Rgb d) {
    std::vector<Layer> l;
    l.push_back({[](P p) { return InDisc(p, kCentre, 7.5); }, back});
    // The panes stop at 7.6 and resume at 8.4, and the background showing through that gap forms
    // the cross of the window.
    l.push_back({[](P p) { return InRect(p, 3.5, 3.5, 7.6, 7.6); }, a});
    l.push_back({[](P p) { return InRect(p, 8.4, 3.5, 12.5, 7.6); }, b});
    l.push_back({[](P p) { return InRect(p, 3.5, 8.4, 7.6, 12.5); }, c});
    l.push_back({[](P p) { return InRect(p, 8.4, 8.4, 12.5, 12.5); }, d});
    return l;
}

// A ring around a disc, as browsers draw their marks.
std::vector<Layer> Badge(Rgb ring, Rgb middle, double inner) {
    std::vector<Layer> l;
    l.push_back({[](P p) { return InDisc(p, kCentre, 7.5); }, ring});
    // inner is captured by value because the test is kept in the returned layers and runs after
    // this call has ended.
    l.push_back({[=](P p) { return InDisc(p, kCentre, inner); }, middle});
    return l;
}

// Every picture gets its own layer vector, which is copied into the list; the order of the list
// only sets the order of writing.
std::vector<Icon> Icons() {
    using F = qor::TImageFormat;
    std::vector<Icon> icons;
    std::vector<Layer> file;
    Page(file, 3, 1, 13, 15, {90, 100, 120}, {255, 255, 255});
    file.push_back(
        {[](P p) { return InRect(p, 5, 5, 11, 5.8) || InRect(p, 5, 8, 11, 8.8) || InRect(p, 5, 11, 9, 11.8); },
         {130, 150, 200}});
    icons.push_back({"file.png", F::Png, file});

    std::vector<Layer> options;
    options.push_back({[](P p) {
                           const double a = std::atan2(p.y - 8, p.x - 8);
                           // The cosine is positive in eight equal arcs around the circle, which
                           // become teeth of radius 7.5 with gaps of 5.5 between them. At a = 0 it
                           // is 1, a tooth; at pi / 8 it is -1, a gap. Negative angles need no
                           // shift here because the cosine is periodic.
                           return InDisc(p, kCentre, 5.5 + (std::cos(8 * a) > 0 ? 2 : 0));
                       },
                       {110, 115, 125}});
    options.push_back({[](P p) { return InDisc(p, kCentre, 2.5); }, {240, 240, 240}});
    icons.push_back({"options.png", F::Png, options});

    std::vector<Layer> pc;
    Page(pc, 1, 2, 15, 12, {60, 60, 70}, {80, 150, 220});
    // The stand begins at y = 12, where the screen ends, and the wider foot at 14, where the stand
    // ends, so the parts join without a gap.
    pc.push_back({[](P p) { return InRect(p, 6, 12, 10, 14) || InRect(p, 4, 14, 12, 15); }, {60, 60, 70}});
    icons.push_back({"pc.gif", F::Gif, pc});

    icons.push_back(
        {"windows.png", F::Png, Panes({235, 240, 250}, {230, 70, 40}, {80, 170, 60}, {40, 120, 220}, {250, 190, 30})});
    // Same panes as the entry before; only the dark background tells the two apart.
    icons.push_back({"windowsvista.png", F::Png,
                     Panes({30, 40, 60}, {230, 70, 40}, {80, 170, 60}, {40, 120, 220}, {250, 190, 30})});
    icons.push_back(
        {"windows7.png", F::Png, Panes({20, 90, 170}, {240, 90, 60}, {110, 200, 80}, {70, 160, 240}, {255, 210, 60})});

    // Equal ring and middle colours with an inner radius of 0 make a plain disc to draw on.
    std::vector<Layer> world = Badge({40, 110, 200}, {40, 110, 200}, 0);
    world.push_back({[](P p) { return InDisc(p, {6, 6}, 3) || InDisc(p, {11, 11}, 2.5); }, {70, 170, 70}});
    // The outline lies clear of the land: the farther patch reaches about 4.24 + 2.5 = 6.74 from
    // the centre, short of 7.
    world.push_back({[](P p) { return InRing(p, kCentre, 7, 7.5); }, {20, 60, 130}});
    icons.push_back({"world.png", F::Png, world});

    std::vector<Layer> chrome;
    chrome.push_back({[](P p) { return InDisc(p, kCentre, 7.5) && InSector(p, 0, 2.1); }, {240, 190, 30}});
    chrome.push_back({[](P p) { return InDisc(p, kCentre, 7.5) && InSector(p, 2.1, 4.2); }, {60, 160, 80}});
    // The end of 6.3 is just above 2 pi, about 6.283, so the last sector closes the circle.
    chrome.push_back({[](P p) { return InDisc(p, kCentre, 7.5) && InSector(p, 4.2, 6.3); }, {220, 60, 50}});
    chrome.push_back({[](P p) { return InDisc(p, kCentre, 3.6); }, {255, 255, 255}});
    // One unit smaller than the white disc beneath it, which leaves a white ring around the blue.
    chrome.push_back({[](P p) { return InDisc(p, kCentre, 2.6); }, {60, 120, 220}});
    icons.push_back({"chrome.png", F::Png, chrome});

    std::vector<Layer> firefox = Badge({240, 120, 30}, {60, 70, 170}, 4.5);
    icons.push_back({"firefox.png", F::Png, firefox});

    std::vector<Layer> ie = Badge({255, 255, 255}, {255, 255, 255}, 0);
    // The rectangle cuts an opening in the lower right of the ring, and the bar added next closes
    // its upper side, giving the shape of a letter e.
    ie.push_back({[](P p) { return InRing(p, kCentre, 3.8, 6.2) && !InRect(p, 9, 8.5, 15, 11); }, {30, 110, 200}});
    ie.push_back({[](P p) { return InRect(p, 3, 7.2, 13, 8.6); }, {30, 110, 200}});
    icons.push_back({"ie.png", F::Png, ie});

    std::vector<Layer> opera = Badge({210, 30, 40}, {255, 255, 255}, 4.5);
    // The excluded upright strip lets the white middle show through and splits the red disc into
    // two halves.
    opera.push_back({[](P p) { return InDisc(p, kCentre, 3) && !InRect(p, 6.8, 0, 9.2, 16); }, {210, 30, 40}});
    icons.push_back({"opera.png", F::Png, opera});

    std::vector<Layer> safari = Badge({200, 205, 215}, {60, 150, 230}, 6.5);
    safari.push_back({[](P p) { return NearSegment(p, {4.5, 11.5}, {11.5, 4.5}, 1.2); }, {255, 255, 255}});
    // Covers the upper right half of the white needle, so it has to follow that layer.
    safari.push_back({[](P p) { return NearSegment(p, {8, 8}, {11.5, 4.5}, 1.2); }, {220, 50, 40}});
    icons.push_back({"safari.png", F::Png, safari});

    std::vector<Layer> maker = Badge({0, 90, 160}, {255, 255, 255}, 4);
    // The tail ends about 8.8 from the centre, beyond the disc's radius of 7.5, so it sticks out
    // at the lower right.
    maker.push_back({[](P p) { return NearSegment(p, {9, 9}, {14, 14.5}, 1.4); }, {0, 90, 160}});
    icons.push_back({"qvo.png", F::Png, maker});
    return icons;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_tree_icons FOLDER\n");
        return 2;
    }
    // The loop keeps the returned list alive until it ends, so the reference to each entry stays
    // valid.
    for (const Icon& icon : Icons()) {
        const std::string path = std::string(argv[1]) + "/" + icon.file;
        std::ofstream out(path, std::ios::binary);
        out << qor::EncodeImage(Draw(icon.layers, kSide), icon.format);
        // A failed open leaves the stream in a failed state through the output above, so this test
        // catches both errors. The run stops here and later pictures are not written.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
