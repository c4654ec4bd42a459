/*
 * Checks the picture class and its cache: where a picture loads from, how its frames advance, and
 * what assignment and lookup do. GIF bytes are generated in memory and loaded through a stream,
 * except where the handling of file names is itself under test. The change events are counted,
 * because which operations fire them is part of the behaviour being held. A frame number and a
 * decoded frame are separate things here, and several tests read FrameXPos to tell which frame was
 * last decoded. The cache test at the end relies on the loading and stepping rules shown before
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/HTMLPicture.h"
#include "platform/graphics/TestImages.h"

namespace qor {
namespace {

using testimg::MakeGif;
using testimg::ThreeFrameGif;

void LoadHTMLPicture(TIWHTMLPicture& picture, std::string_view bytes) {
    TStringStream stream(bytes);
    picture.LoadFromStream(&stream);
}

TEST(TIWHTMLPicture, StartsAtFrameOneReadyForAsynchronousLoads) {
    TIWHTMLPicture picture;
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Frame(), 1);
    EXPECT_TRUE(picture.Asynch());
    EXPECT_FALSE(picture.Busy());
    EXPECT_FALSE(picture.IsDB());
    EXPECT_FALSE(picture.DesignLive());
    EXPECT_EQ(picture.BaseDir(), "");
    // With nothing loaded the frame count is -1, not 0, and Step reports no change.
    EXPECT_EQ(picture.FrameCount(), -1);
    EXPECT_FALSE(picture.Step());
}

TEST(TIWHTMLPicture, FileNamesJoinBaseDirWhichKeepsItsNewSeparator) {
    const std::filesystem::path dir = testimg::TempDir() / "painter";
    std::filesystem::create_directories(dir / "sub");
    testimg::WriteTemp("painter/sub/pic.gif", ThreeFrameGif());

    TIWHTMLPicture picture;
    // Given without a closing separator; the load adds one, and BaseDir returns the extended form
    // from then on.
    picture.SetBaseDir(dir.string());
    int changes = 0;
    picture.OnChange = [&](TGraphic&) { ++changes; };
    // A backslash in the name is accepted as a folder separator when the file is opened, while the
    // ID keeps the source exactly as it was written.
    picture.LoadFromFile("sub\\pic.gif");
    EXPECT_EQ(picture.BaseDir(), dir.string() + "/");
    EXPECT_EQ(picture.ID(), "sub\\pic.gif");
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.FrameCount(), 3);
    EXPECT_EQ(picture.MaxWidth(), 12);
    EXPECT_EQ(changes, 1);

    // A source that does not exist: an empty picture whose ID is the source.
    TIWHTMLPicture missing;
    // This base already ends in a separator, and the load must not add a second one.
    missing.SetBaseDir(dir.string() + "/");
    missing.LoadFromURL("FILE://nothing.gif");
    EXPECT_EQ(missing.BaseDir(), dir.string() + "/");
    EXPECT_EQ(missing.ID(), "FILE://nothing.gif");
    EXPECT_TRUE(missing.Empty());
}

TEST(TIWHTMLPicture, UrlsAreComparedWithCaseAndWebUrlsAreNeverFetched) {
    TIWHTMLPicture picture;
    picture.LoadFromURL("res://IW_JS_QVOJQUERY");
    EXPECT_EQ(picture.ID(), "");
    EXPECT_TRUE(picture.Data().empty());
    picture.LoadFromURL("RES://NO_SUCH_PICTURE");
    EXPECT_EQ(picture.ID(), "RES://NO_SUCH_PICTURE");
    EXPECT_TRUE(picture.Empty());

    // Without DesignLive web URLs are ignored.
    picture.LoadFromURL("http://example.invalid/a.gif");
    EXPECT_EQ(picture.ID(), "RES://NO_SUCH_PICTURE");
    EXPECT_FALSE(picture.Busy());

    // DesignLive and synchronous: recorded, nothing loaded.
    picture.SetDesignLive(true);
    picture.SetAsynch(false);
    picture.LoadFromURL("http://example.invalid/a.gif");
    EXPECT_EQ(picture.ID(), "http://example.invalid/a.gif");
    EXPECT_EQ(picture.URL(), "http://example.invalid/a.gif");
    EXPECT_TRUE(picture.Empty());

    // DesignLive and asynchronous: busy for good, the ID untouched.
    TIWHTMLPicture web;
    web.SetDesignLive(true);
    web.LoadFromURL("http://example.invalid/one.gif");
    EXPECT_TRUE(web.Busy());
    EXPECT_TRUE(web.Empty());
    EXPECT_EQ(web.ID(), "");
    // While the picture is busy a further URL is dropped, so URL() still names the first one.
    web.LoadFromURL("http://example.invalid/two.gif");
    EXPECT_EQ(web.URL(), "http://example.invalid/one.gif");
}

TEST(TIWHTMLPicture, StepAdvancesFramesByTheirDelays) {
    TIWHTMLPicture picture;
    LoadHTMLPicture(picture, ThreeFrameGif());  // delays 10, 20 and 30 hundredths
    ASSERT_EQ(picture.FrameCount(), 3);
    int frameChanges = 0;
    picture.OnFrameChange = [&](TIWHTMLPicture&) { ++frameChanges; };
    std::vector<int> changedAt, frames;
    // Nine calls go once round and a little further: frame 1 stays through call 2, frame 2 through
    // call 4, frame 3 through call 7, then call 8 wraps to frame 1 and call 9 moves to frame 2.
    // The frame is read after Step, so each entry is the one that the call leaves showing.
    for (int tick = 1; tick <= 9; ++tick) {
        if (picture.Step()) changedAt.push_back(tick);
        frames.push_back(picture.Frame());
    }
    // Due at 10, then 10 + 20, 30 + 30, 60 + 10: ticks count from -1.
    EXPECT_EQ(changedAt, (std::vector<int>{3, 5, 8, 9}));
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 3, 3, 3, 1, 2}));
    EXPECT_EQ(frameChanges, 0);         // stepping is not the Frame setter
    EXPECT_EQ(picture.FrameXPos(), 3);  // but it decodes the new frame

    // One frame: nothing to animate, and no tick is counted.
    TIWHTMLPicture still;
    LoadHTMLPicture(still, MakeGif(4, 4, {{0, 0, 4, 4, 1, 10}}));
    ASSERT_EQ(still.FrameCount(), 1);
    for (int tick = 0; tick < 5; ++tick) EXPECT_FALSE(still.Step());
}

TEST(TIWHTMLPicture, FrameNextAndPrevWrapWithoutDecoding) {
    TIWHTMLPicture picture;
    LoadHTMLPicture(picture, ThreeFrameGif());
    ASSERT_EQ(picture.FrameCount(), 3);
    // Going back from frame 1 wraps to the last of the three, and FrameNext from there returns to
    // 1. Neither call decodes, so FrameXPos keeps its old value.
    picture.FramePrev();
    EXPECT_EQ(picture.Frame(), 3);
    EXPECT_EQ(picture.FrameXPos(), 0);  // still frame 1's decode
    picture.FrameNext();
    EXPECT_EQ(picture.Frame(), 1);
    picture.FrameNext();
    EXPECT_EQ(picture.Frame(), 2);
    // The frame number is already 2 here, yet the setter must still decode: FrameXPos changes from
    // 0 to 3.
    picture.SetFrame(2);
    EXPECT_EQ(picture.FrameXPos(), 3);
}

TEST(TIWHTMLPicture, DrawIgnoresTheFramePosition) {
    TIWHTMLPicture picture;
    LoadHTMLPicture(picture, ThreeFrameGif());
    picture.SetFrame(2);
    TCanvas canvas(8, 8);
    // Frame 2 has an x position of 3, but its pixels must fill the given rectangle from its own
    // corner. The rectangle covers columns 0 to 3, so column 4 stays untouched.
    picture.Draw(canvas, Rect(0, 0, 4, 5));
    EXPECT_EQ(canvas.Bitmap().Pixel(0, 0)[1], 255);
    EXPECT_EQ(canvas.Bitmap().Pixel(4, 0)[3], 0);
}

TEST(TIWHTMLPicture, AssignResetsToFrameOne) {
    TIWHTMLPicture source;
    LoadHTMLPicture(source, ThreeFrameGif());
    TIWHTMLPicture target;
    LoadHTMLPicture(target, MakeGif(4, 4, {{0, 0, 4, 4, 1, 5}, {1, 1, 2, 2, 2, 5}}));
    // Moved off frame 1 so that the reset made by Assign can be seen.
    target.SetFrame(2);
    int changes = 0, frameChanges = 0;
    target.OnChange = [&](TGraphic&) { ++changes; };
    target.OnFrameChange = [&](TIWHTMLPicture&) { ++frameChanges; };

    target.Assign(source);
    EXPECT_EQ(target.Frame(), 1);
    EXPECT_EQ(target.Data(), source.Data());
    EXPECT_EQ(target.FrameCount(), 3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(frameChanges, 1);

    // A source that is not a picture empties the target without firing OnChange, as a null source
    // does below; the count stays at 1.
    TStringList foreign;
    target.Assign(foreign);
    EXPECT_TRUE(target.Empty());
    EXPECT_EQ(changes, 1);

    target.Assign(nullptr);
    EXPECT_TRUE(target.Data().empty());
    EXPECT_EQ(target.MaxWidth(), 0);
    EXPECT_EQ(changes, 1);
}

TEST(TIWHTMLPictureCache, FindsPicturesByExactIdAndHandsDownItsSettings) {
    TIWHTMLPictureCache cache;
    EXPECT_EQ(cache.FindPicture("a.gif"), nullptr);
    EXPECT_FALSE(cache.Animate());
    EXPECT_EQ(cache.Instance(), kProgramInstance);

    // Set before AddPicture, since the new picture is expected to hold these settings as soon as
    // it is returned.
    cache.SetBaseDir("/srv/pictures");
    cache.SetDesignLive(true);
    TIWHTMLPicture* first = cache.AddPicture();
    EXPECT_EQ(first->BaseDir(), "/srv/pictures");
    EXPECT_TRUE(first->DesignLive());
    EXPECT_EQ(first->Instance(), kProgramInstance);
    first->SetID("a.gif");
    TIWHTMLPicture* second = cache.AddPicture();
    // Two pictures may have the same ID; the lookup returns the one added first.
    second->SetID("a.gif");
    EXPECT_EQ(cache.FindPicture("a.gif"), first);
    EXPECT_EQ(cache.FindPicture("A.GIF"), nullptr);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Items(1), second);
    EXPECT_THROW(cache.Items(2), EListError);

    // A synchronous web source is found again, empty, by the next paint.
    first->SetAsynch(false);
    first->LoadFromURL("http://example.invalid/b.gif");
    EXPECT_EQ(cache.FindPicture("http://example.invalid/b.gif"), first);

    LoadHTMLPicture(*second, ThreeFrameGif());
    // The result is dropped: the call is made for its effect on the picture before the animation
    // starts.
    second->FrameCount();
    bool any = false;
    // Animate stands first so that it runs on each of the three ticks; after "any ||" it would be
    // skipped once a change was seen. Three ticks are needed because this GIF first changes frame
    // on the third step.
    for (int tick = 0; tick < 3; ++tick) any = cache.Animate() || any;
    EXPECT_TRUE(any);
    cache.ClearPictures();
    EXPECT_EQ(cache.Count(), 0);
}

}  // namespace
}  // namespace qor
