// Drawing the time line, its colour styles and its image output.
#include <algorithm>
#include <cmath>

#include "controls/drawn/TimeLineObject.h"
#include "platform/web/IWImageList.h"

namespace qor {

namespace {

constexpr float kAnnotationRadius = 5;

struct TSectionFillColors {
    TColor Color, ColorTo, ColorMirror, ColorMirrorTo, BorderColor;
};
constexpr TSectionFillColors kOrange{0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x7AE1FE, 0x42AEFE};
constexpr TSectionFillColors kBlue{0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xCEA27D};

struct TTimeLineStyle {
    TQVOStyle Style;
    TColor Fill, FillTo, FillBorder;  // kStyleKeep leaves the border
    TColor Bar, BarTo, BarBorder;
    TSectionFillColors Section;
};
constexpr TColor kKeep = -2;

constexpr TTimeLineStyle kTimeLineStyles[] = {
    {tsOffice2003Blue, 0xFFD2AF, 0xFFD2AF, clNone, 0xFFFFFF, 0x933803, 0x962D00, kOrange},
    {tsOffice2003Silver, 0xE6D8D8, 0xE6D8D8, clNone, 0xBDA4A5, 0x957475, 0x947C7C, kOrange},
    {tsOffice2003Olive, 0xB9EAE1, 0xB9EAE1, clNone, 0x82C0AF, 0x447A63, 0x588060, kOrange},
    {tsOffice2003Classic,
     0xF2F2F2,
     0xF2F2F2,
     clNone,
     0x808080,
     0x808080,
     0x808080,
     {0xB59285, 0xB59285, clNone, clNone, 0x808080}},
    {tsOffice2007Luna, 0xF3E5DA, 0xF0DED0, clNone, 0xFFEFE3, 0xFFD2AF, 0xFFD2AF, kOrange},
    {tsOffice2007Obsidian, 0x5C534C, 0x5C534C, clNone, 0xF2F1F0, 0xC9C2BD, 0x5C534C, kOrange},
    {tsWindowsXP,
     0xB6B6B6,
     0xB6B6B6,
     kKeep,
     clBtnFace,
     clBtnFace,
     clBlack,
     {clInactiveCaption, clInactiveCaption, clNone, clNone, clHighlight}},
    {tsWhidbey, 0xF5F9FA, 0xF5F9FA, clNone, 0xEBEEEF, 0x7E9898, 0x962D00, kOrange},
    {tsOffice2007Silver, 0xF8F4F1, 0xF0E8E3, clNone, 0xF8F7F6, 0xE8E0DB, 0x74706F, kOrange},
    {tsWindowsVista, 0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A, kBlue},
    {tsWindows7, 0xFCEBDC, 0xFCDBC1, 0xCEA27D, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A, kBlue},
    {tsTerminal,
     clBtnFace,
     clBtnFace,
     clNone,
     0xC0C0C0,
     0xC0C0C0,
     0x808080,
     {clHighlight, clHighlight, clNone, clNone, 0x808080}},
};

void DrawLine(TGPGraphics& g, TColor color, std::uint8_t alpha, float width, float x1, float y1, float x2, float y2) {
    const TGPPen pen(MakeColorWithAlpha(alpha, color), width);
    g.DrawLine(&pen, x1, y1, x2, y2);
}

}  // namespace

void ApplyTimeLineStyle(TQVOStyle AStyle, TIWAdvSmoothTimeLineRangeAppearance& ra, TIWGDIPFILL& fill,
                        TIWGDIPFILL& barFill, TIWGDIPFILL& sectionFill, TIWAdvSmoothTimeLineBarIndicator& indicator) {
    TColor text = clBlack;
    const auto* style = std::find_if(std::begin(kTimeLineStyles), std::end(kTimeLineStyles),
                                     [AStyle](const TTimeLineStyle& s) { return s.Style == AStyle; });
    if (style != std::end(kTimeLineStyles)) {
        fill.SetColor(style->Fill);
        fill.SetColorTo(style->FillTo);
        if (style->FillBorder != kKeep) fill.SetBorderColor(style->FillBorder);
        barFill.SetColor(style->Bar);
        barFill.SetColorTo(style->BarTo);
        barFill.SetBorderColor(style->BarBorder);
        sectionFill.SetColor(style->Section.Color);
        sectionFill.SetColorTo(style->Section.ColorTo);
        sectionFill.SetColorMirror(style->Section.ColorMirror);
        sectionFill.SetColorMirrorTo(style->Section.ColorMirrorTo);
        sectionFill.SetBorderColor(style->Section.BorderColor);
        if (AStyle != tsTerminal) sectionFill.SetGradientMirrorType(gtVertical);
        if (AStyle == tsOffice2007Obsidian) text = clWhite;
    }
    ra.DivisionFont().SetColor(text);
    ra.SubDivisionFont().SetColor(text);
    ra.SetDivisionTickMarkColor(text);
    ra.SetSubDivisionTickMarkColor(text);
    indicator.SetColor(sectionFill.Color());
    indicator.SetColorTo(sectionFill.ColorTo());
    indicator.SetOpacityTo(150);
    indicator.SetOpacity(200);
    indicator.SetAnnotationColor(sectionFill.ColorTo());
    fill.SetBorderColor(clSilver);
}

void TIWAdvSmoothTimeLine::SetComponentStyle(TQVOStyle AStyle) {
    ApplyTimeLineStyle(AStyle, *FRangeAppearance, *FFill, FTimeLineBar->Fill(), *FDefaultSectionFill,
                       *FDefaultIndicator);
    FDefaultHintFill->SetColor(0xFFFFFF);
    FDefaultHintFill->SetColorTo(0xFFFFFF);
    FDefaultHintFill->SetOpacity(225);
    FDefaultHintFill->SetOpacityTo(175);
    FDefaultHintFill->SetBorderColor(clBlack);
    for (int i = 0; i < FSections->Count(); ++i) {
        FSections->Items(i).SetHintFill(*FDefaultHintFill);
        FSections->Items(i).SetFill(*FDefaultSectionFill);
    }
    for (int i = 0; i < FIndicators->Count(); ++i) FIndicators->Items(i).AssignVisuals(*FDefaultIndicator);
    Changed();
}

Status TIWAdvSmoothTimeLine::SaveToImage(const std::string& Filename, int, int, TImageType ImageType,
                                         int ImageQualityPercentage) {
    return SaveDrawingToImage(Filename, FWidth, FHeight, ImageType, ImageQualityPercentage,
                              [this](TGPBitmap& bitmap) { DrawTimeLine(nullptr, &bitmap, true); });
}

void TIWAdvSmoothTimeLine::DrawTimeLine(TCanvas* ACanvas, TGPImage* Image, bool UseImage) {
    if (FWidth < 2 || FHeight < 2) return;
    std::unique_ptr<TGPGraphics> g =
        UseImage ? std::make_unique<TGPGraphics>(Image) : std::make_unique<TGPGraphics>(ACanvas);
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    const TTimeLineGeometry geo = Geometry();
    FFill->Fill(g.get(), TGPRectF{0, 0, float(FWidth - 1), float(FHeight - 1)});
    FTimeLineBar->Fill().Fill(g.get(), geo.Bar);
    DrawTicks(*g, geo);
    DrawValues(*g);
    DrawSections(*g);
    DrawAnnotations(*g);
    DrawIndicators(*g);
}

void TIWAdvSmoothTimeLine::DrawTicks(TGPGraphics& g, const TTimeLineGeometry& geo) {
    const TGPRectF& area = geo.ValueArea;
    const TDateTime from = FRange->RangeFrom(), to = FRange->RangeTo();
    const int divisions = FRange->Divisions(), subDivisions = FRange->SubDivisions();
    if (divisions == 0 || area.Width <= 10 || to - from <= 0) return;
    const TIWAdvSmoothTimeLineRangeAppearance& ra = *FRangeAppearance;
    const float y1 = area.Y + 2;
    auto tick = [&](double x, bool division) {
        if (division)
            DrawLine(g, ra.DivisionTickMarkColor(), 255, float(ra.DivisionTickMarkWidth()), float(x), y1, float(x),
                     y1 + float(ra.DivisionTickMarkSize()));
        else
            DrawLine(g, ra.SubDivisionTickMarkColor(), 255, float(ra.SubDivisionTickMarkWidth()), float(x), y1,
                     float(x), y1 + float(ra.SubDivisionTickMarkSize()));
    };
    if (FRange->DivisionType() == dtFixedNumber) {
        if (divisions < 0) return;
        const double w = area.Width / divisions;
        const double ws = subDivisions > 0 ? w / subDivisions : 0;
        double x = area.X;
        for (int q = 0; q <= divisions; ++q) {
            tick(x, true);
            if (q < divisions)
                for (int k = 1; k <= subDivisions - 1; ++k) tick(x + k * ws, false);
            x += w;
        }
        return;
    }
    const std::vector<TDateTime> divValues = CalendarValues(FRange->DivisionType(), divisions);
    for (TDateTime v : divValues)
        if (v >= from) tick(DateTimeToX(v), true);
    for (TDateTime v : CalendarValues(FRange->DivisionType(), subDivisions))
        if (v >= from && !IsDivisionValue(divValues, v)) tick(DateTimeToX(v), false);
}

void TIWAdvSmoothTimeLine::DrawValues(TGPGraphics& g) {
    const TIWAdvSmoothTimeLineRangeAppearance& ra = *FRangeAppearance;
    const std::unique_ptr<TGPFont> divFont = g.MakeFont(ra.DivisionFont());
    const std::unique_ptr<TGPFont> subFont = g.MakeFont(ra.SubDivisionFont());
    const TGPSolidBrush divBrush(MakeColorWithAlpha(255, ra.DivisionFont().Color()));
    const TGPSolidBrush subBrush(MakeColorWithAlpha(255, ra.SubDivisionFont().Color()));
    int r = 0;
    for (TTimeLineValue& v : FTimeLineValues) {
        const bool div = v.tp == vtDivision;
        if (div && OnDivisionText) OnDivisionText(*this, v.d, v.str);
        if (!div && OnSubDivisionText) OnSubDivisionText(*this, v.d, v.str);
        g.DrawString(v.str, -1, div ? divFont.get() : subFont.get(),
                     TGPPointF{v.postext.X, v.postext.Y + float(r * ra.IndentSpacing())}, div ? &divBrush : &subBrush);
        if (r < FTotalIndent)
            ++r;
        else
            r = 0;
    }
}

void TIWAdvSmoothTimeLine::DrawSections(TGPGraphics& g) {
    const TGPRectF bar = GetBarRect();
    const std::unique_ptr<TGPFont> font = g.MakeFont(FTimeLineBar->SectionCaptionFont());
    const TGPSolidBrush brush(MakeColorWithAlpha(255, FTimeLineBar->SectionCaptionFont().Color()));
    for (int i = 0; i < FSections->Count(); ++i) {
        TIWAdvSmoothTimeLineBarSection& s = FSections->Items(i);
        const TGPRectF r = s.SectionRect();
        const float right = r.X + r.Width;
        if (r.Width <= 0 || right < bar.X || right > bar.X + bar.Width + 0.1f) continue;
        s.Fill().Fill(&g, r);
        DrawSizeHandles(g, s);
        if (s.Caption().empty()) continue;
        const TGPRectF layout{r.X + 2, r.Y + 2, r.Width - 4, r.Height - 4};
        TGPStringFormat measureFormat;
        TGPRectF text;
        g.MeasureString(s.Caption(), -1, font.get(), layout, &measureFormat, text);
        TGPPointF at;
        if (s.CaptionLocation() == cpCustom) {
            at = {float(s.CaptionLeft()), float(s.CaptionTop())};
        } else {
            const float lw = std::round(layout.Width), lh = std::round(layout.Height);
            const int col = s.CaptionLocation() % 3, row = s.CaptionLocation() / 3;
            const float dx = col == 0 ? 0 : col == 1 ? (lw - text.Width) / 2 : lw - text.Width;
            const float dy = row == 0 ? 0 : row == 1 ? (lh - text.Height) / 2 : lh - text.Height;
            at = {layout.X + dx, layout.Y + dy};
        }
        TGPStringFormat format;
        format.SetLineAlignment(StringAlignmentCenter);
        g.DrawString(s.Caption(), -1, font.get(), TGPRectF{at.X, at.Y, text.Width, text.Height}, &format, &brush);
    }
}

void TIWAdvSmoothTimeLine::DrawAnnotations(TGPGraphics& g) {
    const TGPRectF bar = GetBarRect();
    const std::unique_ptr<TGPFont> font = g.MakeFont(FTimeLineBar->AnnotationFont());
    const TGPSolidBrush textBrush(MakeColorWithAlpha(255, FTimeLineBar->AnnotationFont().Color()));
    auto each = [&](auto&& fn) {
        for (const bool top : {true, false})
            for (const TIWAdvSmoothTimeLineAnnotationItem& a : top ? FAnnotationListTop : FAnnotationListBottom)
                if (InRange(a.FIndicator->Position())) fn(a, *a.FIndicator, top);
    };
    // Leaders first, so that no box is crossed by another's line.
    each([&](const TIWAdvSmoothTimeLineAnnotationItem& a, const TIWAdvSmoothTimeLineBarIndicator& ind, bool top) {
        const TGPRectF ir = ind.GetIndicatorRect();
        const TGPRectF& box = a.FRectangle;
        const float cx = ir.X + ir.Width / 2, my = box.Y + box.Height / 2;
        const float fromY = top ? bar.Y : bar.Y + bar.Height;
        const TGPPen pen(MakeColorWithAlpha(ind.AnnotationLineOpacity(), ind.AnnotationLineColor()), 1);
        g.DrawLine(&pen, cx, fromY, cx, my);
        g.DrawLine(&pen, cx, my, box.X >= ir.X ? box.X : box.X + box.Width, my);
    });
    each([&](const TIWAdvSmoothTimeLineAnnotationItem& a, const TIWAdvSmoothTimeLineBarIndicator& ind, bool) {
        const TGPRectF& box = a.FRectangle;
        const bool boxed = ind.AnnotationColor() != clNone;
        std::unique_ptr<TGPGraphicsPath> rounded;
        if (ind.AnnotationRounded()) rounded = CreateRoundedRectPath(box, int(kAnnotationRadius), rtBoth);
        if (boxed) {
            const TGPSolidBrush fill(MakeColorWithAlpha(ind.AnnotationOpacity(), ind.AnnotationColor()));
            const TGPPen pen(MakeColorWithAlpha(ind.AnnotationLineOpacity(), ind.AnnotationLineColor()), 1);
            if (rounded) {
                g.FillPath(&fill, rounded.get());
                g.DrawPath(&pen, rounded.get());
            } else {
                g.FillRectangle(&fill, box);
                g.DrawRectangle(&pen, box);
            }
        }
        // The picture stands on the side away from the indicator's line,
        // the text beside it.
        const bool rightOfIndicator = box.X >= ind.GetIndicatorRect().X;
        float t = 0;
        if (const int image = AnnotationImage(ind); image >= 0) {
            const float iw = float(FImageList->Width()), ih = float(FImageList->Height());
            DrawListImage(g, image, rightOfIndicator ? box.X + 5 : box.X + box.Width - 5 - iw,
                          std::nearbyint(box.Y + (box.Height - ih) / 2));
            t = iw + 5;
        }
        TGPStringFormat format;
        format.SetLineAlignment(StringAlignmentCenter);
        g.DrawString(ind.Annotation(), -1, font.get(),
                     TGPRectF{rightOfIndicator ? box.X + 5 + t : box.X + 5, box.Y, box.Width, box.Height}, &format,
                     &textBrush);
        if (boxed) {
            const TGPRectF half{box.X, box.Y, box.Width, box.Height / 2};
            const TGPLinearGradientBrush gloss(TGPRectF{box.X - 1, box.Y - 1, box.Width + 2, box.Height / 2 + 2},
                                               MakeColorWithAlpha(75, clWhite), MakeColorWithAlpha(20, clWhite),
                                               LinearGradientModeVertical);
            if (ind.AnnotationRounded()) {
                const std::unique_ptr<TGPGraphicsPath> p = CreateRoundedRectPath(half, int(kAnnotationRadius), rtBoth);
                g.FillPath(&gloss, p.get());
            } else {
                g.FillRectangle(&gloss, half);
            }
        }
    });
}

void TIWAdvSmoothTimeLine::DrawListImage(TGPGraphics& g, int index, float x, float y) const {
    const TRasterImage entry = FImageList->GetBitmap(index);
    if (entry.Empty()) return;
    TGPBitmap bitmap(entry.Width, entry.Height, PixelFormat32bppARGB);
    for (int py = 0; py < entry.Height; ++py)
        for (int px = 0; px < entry.Width; ++px) {
            const std::uint8_t* p = entry.Pixel(px, py);
            bitmap.SetPixel(px, py, ARGB(p[3]) << 24 | ARGB(p[0]) << 16 | ARGB(p[1]) << 8 | ARGB(p[2]));
        }
    g.DrawImage(&bitmap, x, y);
}

void TIWAdvSmoothTimeLine::DrawIndicators(TGPGraphics& g) {
    for (int i = 0; i < FIndicators->Count(); ++i) {
        TIWAdvSmoothTimeLineBarIndicator& ind = FIndicators->Items(i);
        if (!InRange(ind.Position())) continue;
        const TGPRectF r = ind.GetIndicatorRect();
        const float x = r.X, y = r.Y, s = float(ind.Size());
        TGPGraphicsPath path;
        bool shaped = true;
        switch (ind.Shape()) {
            case isTriangleUp: {
                const TGPPointF pts[] = {{x + s / 2, y}, {x, y + s}, {x + s, y + s}};
                path.AddPolygon(pts, 3);
                break;
            }
            case isTriangleDown: {
                const TGPPointF pts[] = {{x + s / 2, y + s}, {x, y}, {x + s, y}};
                path.AddPolygon(pts, 3);
                break;
            }
            case isDiamond: {
                const TGPPointF pts[] = {{x, y + s / 2}, {x + s / 2, y}, {x + s, y + s / 2}, {x + s / 2, y + s}};
                path.AddPolygon(pts, 4);
                break;
            }
            case isCircle:
                path.AddEllipse(r);
                break;
            case isSquare:
                path.AddRectangle(r);
                break;
            case isPicture:
                shaped = false;
                if (!ind.Picture().Empty())
                    ind.Picture().GDIPDraw(g, TRect{int(std::round(x)), int(std::round(y)),
                                                    int(std::round(x)) + ind.Size(), int(std::round(y)) + ind.Size()});
                break;
            case isNone:
                shaped = false;
                break;
        }
        if (shaped) {
            TGradientFillParams p;
            p.Graphics = &g;
            p.Path = &path;
            p.FillPath = true;
            p.R = r;
            p.GT = ind.GradientType();
            p.ColorFrom = ind.Color();
            p.ColorTo = ind.ColorTo();
            p.OpacityFrom = ind.Opacity();
            p.OpacityTo = ind.OpacityTo();
            p.Angle = ind.Angle();
            FillByGradientType(p);
            if (ind.BorderColor() != clNone && ind.BorderWidth() > 0) {
                const TGPPen pen(MakeColorWithAlpha(ind.BorderOpacity(), ind.BorderColor()), float(ind.BorderWidth()));
                g.DrawPath(&pen, &path);
            }
        }
        if (ind.ShowTickMark() && ind.TickMarkColor() != clNone)
            DrawLine(g, ind.TickMarkColor(), 255, float(ind.TickMarkWidth()), x + s / 2, y + s, x + s / 2,
                     y + s + float(ind.TickMarkSize()));
    }
}

}  // namespace qor
