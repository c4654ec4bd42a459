/*
 * Runs a page of drawn controls that change through server callbacks. The constructor creates and
 * colours the controls and attaches the handlers last; the create handler then puts a first
 * section and indicator on the time line and applies the starting styles. After that the button
 * and the gauge feed the LED label, the combo box restyles gauge and time line by index, and time
 * line clicks go through Report, which overwrites the smooth label's text. The radio buttons and
 * the create handler share ApplyLabelStyle, which needs picture files on the server's disk.
 */
#include "demo/AdvSmooth.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "demo/GridDemo.h"
#include "platform/rtl/DateUtils.h"
#include "platform/web/IWServer.h"

namespace qor {

namespace {

// Page colours are written #RRGGBB; colour values are 0xBBGGRR.
constexpr TColor Html(std::uint32_t rrggbb) {
    // Hands the bytes of an HTML colour to RGB: 0x0080C0 splits into red 0x00, green 0x80 and blue
    // 0xC0 and comes back as 0xC08000.
    return RGB(int(rrggbb >> 16) & 0xFF, int(rrggbb >> 8) & 0xFF, int(rrggbb & 0xFF));
}

// The position carries the meaning: the combo box shows the names in this order and its index is
// cast to TQVOStyle. The 13 names take the indexes 0 to 12, so inserting or sorting names without
// changing the enumeration would apply the wrong style. kWindows7 depends on the order too.
const char* const kStyleNames[] = {
    "Office 2003 Blue", "Office 2003 Silver",   "Office 2003 Olive", "Office 2003 Classic",
    "Office 2007 Luna", "Office 2007 Obsidian", "Windows XP",        "Whidbey",
    "Custom",           "Office 2007 Silver",   "Windows Vista",     "Windows 7",
    "Terminal"};
constexpr int kWindows7 = 11;
constexpr const char* kTexture1 = "texture1.png";
constexpr const char* kTexture2 = "texture2.png";

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF, and a plain char above 0x7F can be negative.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

// Tries the name as given and reads through the folder only when that fails; "texture1.png" then
// also finds "Texture1.PNG". If several files differ in case alone, the first one the directory
// iterator yields wins, and that order is unspecified. A directory of the wanted name does not
// count.
std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exact = fs::path(folder) / name;
    if (fs::is_regular_file(exact, ec)) return exact.string();
    const std::string wanted = Lower(name);
    // With the error code passed in, a folder that cannot be opened gives an empty walk instead of
    // an exception, and the function falls through to the empty result.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (Lower(entry.path().filename().string()) == wanted && entry.is_regular_file(ec))
            return entry.path().string();
    return {};
}

TformAdvSmooth::TformAdvSmooth() {
    SetBounds(0, 0, 1280, 800);
    ApplyDemoPageSettings(*this);
    const TDemoFrames frames = EmbedDemoFrames(*this);
    FrameTopFrame1 = frames.Top;
    FrameLeftFrame1 = frames.Left;

    auto label = [this](const char* name, const char* caption, int left, int top, int width) {
        TIWLabel* l = CreateComponent<TIWLabel>(name);
        l->SetBounds(left, top, width, 21);
        l->SetCaption(caption);
        return l;
    };
    IWLabel7 = label("IWLabel7", "QVO Smooth Controls", 264, 108, 400);
    IWLabel7->Font().SetSize(14);
    IWLabel7->Font().SetBold(true);

    QorSmoothLabel1 = CreateComponent<TQorSmoothLabel>("QorSmoothLabel1");
    QorSmoothLabel1->SetBounds(264, 140, 420, 50);
    TIWAdvSmoothLabelCaption& caption = QorSmoothLabel1->Appearance().Caption();
    caption.SetText("AdvSmoothLabel");
    caption.SetLocation(plCenterLeft);
    caption.Font().SetName("Tahoma");
    caption.Font().SetStyle(TFontStyles{fsBold});
    caption.Font().SetColor(clWindowText);
    caption.SetColorStart(clRed);
    caption.SetColorEnd(Html(0x0080C0));
    QorSmoothLabel1->Appearance().SetTransparent(true);

    IWLabel4 = label("IWLabel4", "Enter text and click on update to change the label caption", 700, 140, 420);
    IWRadioButton1 = CreateComponent<TIWRadioButton>("IWRadioButton1");
    IWRadioButton1->SetBounds(700, 165, 130, 21);
    IWRadioButton1->SetCaption("Apply Style 1");
    IWRadioButton1->SetGroup("grp");
    IWRadioButton1->SetChecked(true);
    IWRadioButton2 = CreateComponent<TIWRadioButton>("IWRadioButton2");
    IWRadioButton2->SetBounds(840, 165, 130, 21);
    IWRadioButton2->SetCaption("Apply Style 2");
    IWRadioButton2->SetGroup("grp");

    QorSmoothLEDLabel1 = CreateComponent<TQorSmoothLEDLabel>("QorSmoothLEDLabel1");
    QorSmoothLEDLabel1->SetBounds(264, 200, 200, 50);
    TIWAdvSmoothLedLabelCaption& led = QorSmoothLEDLabel1->Appearance().Caption();
    led.SetColorStart(Html(0x004080));
    led.SetColorEnd(Html(0x004080));
    led.SetColorOff(clWhite);
    // The gauge gets the same pattern as its value format, so change both together to keep the two
    // readouts of one number alike.
    led.SetFormat("000.00");
    led.SetTimeFormat("hh:nn:ss");
    TIWGDIPFILL& ledFill = QorSmoothLEDLabel1->Appearance().Fill();
    ledFill.SetColor(clWhite);
    ledFill.SetColorTo(clSilver);
    ledFill.SetBorderColor(clBlack);
    QorSmoothLEDLabel1->Appearance().SetTransparent(false);

    IWButton2 = CreateComponent<TIWButton>("IWButton2");
    IWButton2->SetBounds(480, 212, 120, 25);
    IWButton2->SetCaption("Random Value");

    QorSmoothGauge1 = CreateComponent<TQorSmoothGauge>("QorSmoothGauge1");
    QorSmoothGauge1->SetBounds(264, 260, 200, 200);
    QorSmoothGauge1->SetHint("Gauge value");
    TQorSmoothGaugeAppearance& ga = QorSmoothGauge1->Appearance();
    ga.Digit().SetColor(Html(0x002D96));
    ga.Digit().SetBackGroundColor(Html(0xE3EFFF));
    ga.OuterCircle().SetColor(Html(0xAFD2FF));
    ga.OuterCircle().SetWidth(0.03);
    ga.InnerCircle().SetColor(Html(0xAFD2FF));
    ga.OuterRim().SetWidth(2);
    ga.Needle().SetColor(Html(0xAFD2FF));
    ga.Needle().SetShineColor(Html(0xE3EFFF));
    ga.Needle().SetOuterCenterColor(Html(0xADD1FF));
    ga.Needle().SetInnerCenterColor(Html(0xAFD2FF));
    ga.Arc().SetColor(Html(0xE3EFFF));
    ga.Arc().SetWidth(0.03);
    ga.Arc().Threshold().SetColor(Html(0xAFD2FF));
    ga.Arc().Threshold().SetThresholdKind(tkValue);
    ga.Arc().Threshold().SetStartValue(25);
    ga.Arc().Threshold().SetEndValue(100);
    ga.SetDivisionColor(Html(0x002D96));
    ga.SetSubDivisionColor(Html(0x002D96));
    ga.Font().SetColor(Html(0x002D96));
    ga.Font().SetName("Tahoma");
    ga.ValueFont().SetColor(Html(0x002D96));
    ga.ValueFont().SetName("Tahoma");
    ga.SetValueFormat("000.00");
    IWLabel1 = label("IWLabel1", "Click on gauge to change value", 264, 462, 250);

    IWLabel5 = label("IWLabel5", "Style:", 480, 262, 50);
    IWComboBox1 = CreateComponent<TIWComboBox>("IWComboBox1");
    IWComboBox1->SetBounds(530, 260, 170, 21);
    TStringList styles;
    for (const char* s : kStyleNames) styles.Add(s);
    IWComboBox1->SetItems(styles);

    IWLabel2 = label("IWLabel2", "Click on timeline to insert indicator, click on indicator or section to select", 264,
                     492, 700);
    IWLabel3 = label("IWLabel3", "", 264, 514, 700);

    QorSmoothTimeLine1 = CreateComponent<TQorSmoothTimeLine>("QorSmoothTimeLine1");
    QorSmoothTimeLine1->SetBounds(264, 540, 980, 230);
    TQorSmoothTimeLineAppearance& ta = QorSmoothTimeLine1->Appearance();
    TIWAdvSmoothTimeLineRange& range = ta.Range();
    // Bounds before the range, the end before the start.
    range.SetMinimumRange(EncodeDate(2008, 1, 1));
    range.SetMaximumRange(EncodeDate(2010, 12, 30));
    range.SetRangeTo(EncodeDate(2009, 12, 30));
    range.SetRangeFrom(EncodeDate(2009, 5, 1));
    range.SetDivisionType(dtDay);
    range.SetDivisions(30);
    TIWAdvSmoothTimeLineRangeAppearance& ra = ta.RangeAppearance();
    ra.SetDivisionFormat("mmm/yyy");
    ra.SetSubDivisionFormat("dd/mm");
    ra.DivisionFont().SetName("Tahoma");
    ra.SubDivisionFont().SetName("Tahoma");
    ta.DefaultSectionFill().SetColor(Html(0xFFD9AA));
    ta.DefaultSectionFill().SetColorTo(Html(0xFFBB6E));
    ta.DefaultSectionFill().SetBorderColor(Html(0xFEAE42));
    ta.DefaultIndicator().SetColor(Html(0xFFD9AA));
    ta.DefaultIndicator().SetColorTo(Html(0xFFBB6E));
    ta.DefaultIndicator().SetAnnotationColor(Html(0xFFBB6E));
    ta.Fill().SetColor(Html(0xDAE5F3));
    ta.Fill().SetColorTo(Html(0xD0DEF0));
    ta.Fill().SetBorderColor(clSilver);
    ta.SetVerticalMargin(120);
    ta.TimeLineBar().Fill().SetColor(Html(0xE3EFFF));
    ta.TimeLineBar().Fill().SetColorTo(Html(0xAFD2FF));
    ta.TimeLineBar().Fill().SetBorderColor(Html(0xAFD2FF));
    ta.TimeLineBar().SetHeight(15);

    // The handlers are attached after the controls have their starting values, so nothing set
    // above can call them. The lambdas hold this page's pointer and must not outlive the page.
    IWButton2->OnAsyncClick = [this](TIWControl& s, TStringList& p) { IWButton2AsyncClick(s, p); };
    QorSmoothGauge1->OnAsyncValueChanged = [this](TQorSmoothGauge& s, double v) {
        QorSmoothGauge1AsyncValueChanged(s, v);
    };
    IWComboBox1->OnAsyncChange = [this](TIWControl& s, TStringList& p) { IWComboBox1AsyncChange(s, p); };
    IWRadioButton1->OnAsyncClick = [this](TIWControl& s, TStringList& p) { IWRadioButton1AsyncClick(s, p); };
    IWRadioButton2->OnAsyncClick = [this](TIWControl& s, TStringList& p) { IWRadioButton2AsyncClick(s, p); };
    QorSmoothTimeLine1->OnAsyncClick = [this](TQorSmoothTimeLine& s, TDateTime p) {
        QorSmoothTimeLine1AsyncClick(s, p);
    };
    QorSmoothTimeLine1->OnAsyncIndicatorClick = [this](TQorSmoothTimeLine& s, TIWAdvSmoothTimeLineBarIndicator& i) {
        QorSmoothTimeLine1AsyncIndicatorClick(s, i);
    };
    QorSmoothTimeLine1->OnAsyncSectionClick = [this](TQorSmoothTimeLine& s, TIWAdvSmoothTimeLineBarSection& sec) {
        QorSmoothTimeLine1AsyncSectionClick(s, sec);
    };
    OnCreate = [this](TIWAppForm& s) { IWAppFormCreate(s); };
}

// Sets the state the page opens with. It adds to the time line without clearing it, so running it
// twice would double the section and the indicator.
void TformAdvSmooth::IWAppFormCreate(TIWAppForm&) {
    AlignDemoFrames({FrameTopFrame1, FrameLeftFrame1});
    TQorSmoothTimeLineAppearance& ta = QorSmoothTimeLine1->Appearance();
    TIWAdvSmoothTimeLineBarSection& holiday = ta.TimeLineSections().Add();
    holiday.SetStartTime(EncodeDate(2009, 7, 1));
    holiday.SetEndTime(EncodeDate(2009, 9, 1));
    holiday.SetCaption("Holiday");
    TIWAdvSmoothTimeLineBarIndicator& birthday = ta.TimeLineIndicators().Add();
    birthday.SetPosition(EncodeDate(2009, 12, 10));
    birthday.SetAnnotation("Birthday party!");
    // The two controls and the combo box are set separately and have to name the same style, or
    // the box would show one that is not drawn.
    QorSmoothTimeLine1->SetComponentStyle(tsWindows7);
    QorSmoothGauge1->SetComponentStyle(tsWindows7);
    IWComboBox1->SetItemIndex(kWindows7);
    IWRadioButton1->SetChecked(true);
    ApplyLabelStyle(kTexture1, "Tahoma");
}

// Both ends are included, so RandomInt(0, 99) can give 0 and 99; from must not be greater than to.
// The engine belongs to the page and moves on with each draw, so a fresh distribution per call
// still continues one sequence.
int TformAdvSmooth::RandomInt(int from, int to) { return std::uniform_int_distribution<int>(from, to)(FRandom); }

// Only the texts change, so the label keeps the font and texture last chosen. The radio buttons do
// not bring its first caption back.
void TformAdvSmooth::Report(const std::string& text) {
    IWLabel3->SetCaption(text);
    QorSmoothLabel1->Appearance().Caption().SetText(text);
}

void TformAdvSmooth::ApplyLabelStyle(const std::string& texture, const std::string& fontName) {
    TIWAdvSmoothLabelCaption& caption = QorSmoothLabel1->Appearance().Caption();
    // "Files" is joined on directly, so DemoAppPath has to end with a separator. Case is
    // disregarded for the file name alone; the folder must be spelt as on disk where the file
    // system tells case apart.
    const std::string folder = DemoAppPath() + "Files";
    const std::string path = FindFileNoCase(folder, texture);
    TAdvGDIPPicture picture;
    // An empty path skips the load and leaves the picture empty, so the one check below covers
    // both a missing file and one that could not be read.
    if (!path.empty()) picture.LoadFromFile(path);
    // A missing or unreadable picture leaves the caption as it was, and
    // the operator learns why.
    if (picture.Empty())
        LogServerError("-", "TformAdvSmooth", "Cannot load the picture " + folder + "/" + texture);
    else {
        caption.SetPicture(picture);
        // The caption's text is painted with the picture.
        caption.SetGradientType(gtTexture);
    }
    // This stands outside the branch, so the typeface still switches when the picture is missing.
    caption.Font().SetName(fontName);
}

void TformAdvSmooth::IWButton2AsyncClick(TIWControl&, TStringList&) {
    const int x = RandomInt(0, 99);
    QorSmoothGauge1->Appearance().SetValue(x);
    QorSmoothLEDLabel1->Appearance().Caption().SetValue(x);
}

// Reads the value back from the gauge and ignores the one passed in, so the LED label repeats what
// the gauge holds. This needs the gauge to have stored its new value before it raises the event.
void TformAdvSmooth::QorSmoothGauge1AsyncValueChanged(TQorSmoothGauge&, double) {
    QorSmoothLEDLabel1->Appearance().Caption().SetValue(QorSmoothGauge1->Appearance().Value());
}

void TformAdvSmooth::IWComboBox1AsyncChange(TIWControl&, TStringList&) {
    const int index = IWComboBox1->ItemIndex();
    // A negative index means that nothing is selected. The upper bound keeps the cast inside the
    // enumeration: a name added after "Terminal" would be ignored here until this check follows.
    if (index < 0 || index > tsTerminal) return;
    QorSmoothGauge1->SetComponentStyle(TQVOStyle(index));
    QorSmoothTimeLine1->SetComponentStyle(TQVOStyle(index));
}

void TformAdvSmooth::IWRadioButton1AsyncClick(TIWControl&, TStringList&) { ApplyLabelStyle(kTexture1, "Tahoma"); }

void TformAdvSmooth::IWRadioButton2AsyncClick(TIWControl&, TStringList&) {
    ApplyLabelStyle(kTexture2, "Comic Sans MS");
}

// A click adds an indicator and nothing here takes one away, so they pile up. The indicator keeps
// the full position while its annotation shows just the date, so two clicks within one day can
// carry the same text.
void TformAdvSmooth::QorSmoothTimeLine1AsyncClick(TQorSmoothTimeLine&, TDateTime Position) {
    TIWAdvSmoothTimeLineBarIndicator& ind = QorSmoothTimeLine1->Appearance().TimeLineIndicators().Add();
    ind.SetPosition(Position);
    ind.SetAnnotation(DateToStr(Position));
    // The components run from 0 to 254, so pure white, 255 in all three, cannot come up; black
    // can.
    const int r = RandomInt(0, 254), g = RandomInt(0, 254), b = RandomInt(0, 254);
    ind.SetAnnotationColor(RGB(r, g, b));
    Report("Indicator Inserted at " + DateToStr(Position));
}

void TformAdvSmooth::QorSmoothTimeLine1AsyncIndicatorClick(TQorSmoothTimeLine&,
                                                           TIWAdvSmoothTimeLineBarIndicator& indicator) {
    // The annotation tells which indicator was hit: the one from IWAppFormCreate gives "Indicator
    // clicked: Birthday party!", while an inserted one gives its date.
    Report("Indicator clicked: " + indicator.Annotation());
}

void TformAdvSmooth::QorSmoothTimeLine1AsyncSectionClick(TQorSmoothTimeLine&, TIWAdvSmoothTimeLineBarSection& section) {
    Report("Section clicked: " + section.Caption());
}

void AdvSmoothInitialization() { RegisterDemoPage("TformAdvSmooth", TIWAppFormClass::Of<TformAdvSmooth>()); }

}  // namespace qor
