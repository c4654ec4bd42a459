#include "grid/DBGrid.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <variant>

#include "foundation/Common.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/web/IWApplication.h"
#include "platform/web/IWEscape.h"
#include "platform/web/IWServerController.h"

namespace qor {

namespace {

bool IsFloatField(const TField& f) { return f.DataType() == ftFloat || f.DataType() == ftCurrency; }
bool IsDateField(const TField& f) {
    return f.DataType() == ftDate || f.DataType() == ftTime || f.DataType() == ftDateTime;
}
bool IsIntegerField(const TField& f) {
    return f.DataType() == ftSmallint || f.DataType() == ftInteger || f.DataType() == ftWord ||
           f.DataType() == ftLargeint || f.DataType() == ftAutoInc;
}

// Past this a number has no whole 64-bit value.
constexpr double kWholeLimit = 9.2e18;

// The number a text starts with (0 when none), as a lenient reader takes a
// file's cells.
double LeadingNumber(std::string t, char decimalPoint) {
    if (decimalPoint != '.')
        for (char& c : t)
            if (c == decimalPoint) c = '.';
    const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    double v = 0;
    if (std::from_chars(begin, t.data() + t.size(), v).ec != std::errc() || !std::isfinite(v)) v = 0;
    return v;
}

// A field's text as Read gives it, or, for a stored value the field cannot
// read as its type (text in a number or date column, a number past the
// whole numbers), the value as it is stored: the record stays viewable, and
// its cell posted back untouched stays as it is.
template <class Read>
std::string ReadOrStored(const TField& f, const Read& read) {
    try {
        return read();
    } catch (const Exception&) {
    }
    const TCellValue v = f.Value();
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<double>(&v)) return FloatToStr(*d);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    return {};
}

// Text from the database as cell markup: escaped, line breaks kept.
std::string FieldHTML(std::string_view text) {
    // Runs between line breaks are escaped whole: a character of several
    // UTF-8 bytes must reach the escaper in one piece.
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        AppendHTMLText(out, text.substr(start, i - start));
        out += "<BR>";
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    AppendHTMLText(out, text.substr(std::min(start, text.size())));
    return out;
}

// The round of typing the values being stored belong to: the session's
// request (none outside one).
std::uint64_t TypingRound() {
    const TIWApplication* app = WebApplication();
    return app ? app->RequestNumber() : 0;
}

// Bytes scanned for a picture inside an OLE object header.
constexpr std::size_t kOleScanBytes = 512;

// The picture inside a graphic field's bytes: past an OLE object header
// when there is one (the first picture mark within its scan range wins).
std::string_view PictureBytes(std::string_view bytes) {
    if (bytes.size() <= 2 || static_cast<unsigned char>(bytes[0]) != 0x15 ||
        static_cast<unsigned char>(bytes[1]) != 0x1C)
        return bytes;
    const std::size_t end = std::min(bytes.size(), 2 + kOleScanBytes);
    for (std::size_t i = 2; i + 1 < end; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]), d = static_cast<unsigned char>(bytes[i + 1]);
        if ((c == 0xFF && d == 0xD8) || (c == 'G' && d == 'I') || (c == 'B' && d == 'M')) return bytes.substr(i);
    }
    return {};
}

// `digest`, when given, is the bytes' own (taken already).
std::string WriteCacheFile(std::string_view extension, std::string_view bytes, const TSha256Digest* digest = nullptr) {
    TIWServerControllerBase* controller = GServerController();
    if (!controller) throw EInvalidOperation("No server controller is running.");
    // A page rendered again shows the same pictures from the same files.
    const std::string prefix = "dbg." + std::string(extension);
    return digest ? controller->CacheFileWithContent(prefix, bytes, *digest)
                  : controller->CacheFileWithContent(prefix, bytes);
}

// The cache file (its path) showing a graphic field's bytes (of that
// digest), and the picture's size; empty when the bytes hold no picture a
// browser can show.
std::string PictureFile(std::string_view bytes, const TSha256Digest& digest, int& AWidth, int& AHeight) {
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    auto decodeSized = [&](std::string_view data) {
        TDecodedImage img = DecodeImage(data);
        AWidth = img.Image.Width;
        AHeight = img.Image.Height;
        return img;
    };
    if (b0 == 0x15 && b1 == 0x1C) {
        // A picture inside an OLE object header.
        const std::string_view inner = PictureBytes(bytes);
        if (inner.empty()) return {};
        if (inner[0] == 'G') return WriteCacheFile("gif", inner);
        if (decodeSized(inner).Image.Empty()) return {};
        return WriteCacheFile(inner[0] == 'B' ? "bmp" : "jpg", inner);
    }
    if (b0 == 'G' && b1 == 'I') return WriteCacheFile("gif", bytes, &digest);
    if (b0 == 0xFF && b1 == 0xD8) {
        if (decodeSized(bytes).Image.Empty()) return {};
        return WriteCacheFile("jpg", bytes, &digest);
    }
    // Any other picture the decoders know is stored as a bitmap.
    TDecodedImage img = decodeSized(bytes);
    if (img.Image.Empty()) return {};
    return WriteCacheFile("bmp", EncodeBmp(img.Image));
}

// Pictures kept made per grid: a page of rows, a few times over.
constexpr std::size_t kPictureFilesKept = 64;

}  // namespace

// ---------------------------------------------------------------------------
// Columns and data link

void TQorDBWebGridColumn::Assign(const TQorWebGridColumn& source) {
    TQorWebGridColumn::Assign(source);
    const auto& s = static_cast<const TQorDBWebGridColumn&>(source);
    FDataField = s.FDataField;
    FURLTextField = s.FURLTextField;
}

// Opening or closing the data set changes every cell.
void TQorQVOGridDataLink::ActiveChanged() { RecordChanged(nullptr); }

void TQorQVOGridDataLink::DataSetScrolled(int) {
    if (FIWControl) FIWControl->Invalidate();
}

void TQorQVOGridDataLink::DataSetChanged() { RecordChanged(nullptr); }

void TQorQVOGridDataLink::EditingChanged() {
    if (!FIWControl) return;
    FIWControl->ForgetDrawnRow();
    FIWControl->FollowInsert();
}

void TQorQVOGridDataLink::EditDropped(const std::string& Record) {
    if (FIWControl) ReportUnsavedEdit(Record);
}

void TQorQVOGridDataLink::RecordChanged(TField*) {
    if (!FIWControl) return;
    FIsRecordChanged = true;
    FIWControl->Invalidate();
}

// ---------------------------------------------------------------------------
// The grid

TQorCustomDBAdvWebGrid::TQorCustomDBAdvWebGrid() {
    FColumns = CreateColumns();
    FDirectPost = false;
}

TQorCustomDBAdvWebGrid::~TQorCustomDBAdvWebGrid() {
    const TDataTeardown teardown;
    if (FControlsDisabled && DataSet()) DataSet()->EnableControls();
}

std::unique_ptr<TQorWebGridColumns> TQorCustomDBAdvWebGrid::CreateColumns() {
    return std::make_unique<TQorDBWebGridColumns>(this);
}

void TQorCustomDBAdvWebGrid::SetDataSource(TDataSource* v) {
    FDataLink.SetDataSource(v);
    Invalidate();
    AddAllFieldColumns();
}

bool TQorCustomDBAdvWebGrid::DetailPending() const {
    const TDataSet* detail = FDetailLink.DataSet();
    return detail && detail->Active() && (detail->State() == dsEdit || detail->State() == dsInsert);
}

bool TQorCustomDBAdvWebGrid::IsDataSetActive() const {
    return DataSource() && DataSource()->DataSet() && DataSource()->DataSet()->Active();
}

int TQorCustomDBAdvWebGrid::DataRowCount() const {
    const int n = IsDataSetActive() ? DataSet()->RecordCount() : 0;
    return std::max(n, FNumRows);
}

void TQorCustomDBAdvWebGrid::AddAllFieldColumns() {
    if (!DataSource() || !IsDataSetActive() || !FAutoAddAllFields) return;
    TQorDBWebGridColumns& cols = Columns();
    int start = cols.Count();
    for (int i = 0; i < cols.Count(); ++i)
        if (cols[i].ColumnType() == ctNormal) {
            start = i;
            break;
        }
    TDataSet& ds = *DataSet();
    for (int k = 0; k < ds.FieldCount(); ++k) {
        TQorDBWebGridColumn* col = start + k < cols.Count() ? cols.Items(start + k) : cols.Add();
        col->SetDataField(ds.Fields(k).FieldName());
        col->SetColumnType(ctNormal);
        if (col->Title().empty()) col->SetTitle(ds.Fields(k).FieldName());
    }
}

int TQorCustomDBAdvWebGrid::GetRecordIndex() const {
    if (!IsDataSetActive()) return 0;
    return std::max(DataSet()->CursorIndex(), 0);
}

std::string TQorCustomDBAdvWebGrid::GetRecordCellData(int ACol, int ARow) {
    if (!IsDataSetActive()) return {};
    TDataSet& ds = *DataSet();
    const int64_t target = int64_t{FRowOffset} + ARow;
    if (ARow < 0 || target >= ds.ShownCount()) return {};
    // Read through a view: moving would post or end a pending edit.
    const int keptView = ds.ViewRow();
    struct Restore {
        TDataSet& ds;
        int view;
        ~Restore() { ds.SetViewRow(view); }
    } restore{ds, keptView};
    ds.SetViewRow(static_cast<int>(target));
    std::string value;
    GetCellData(ACol, ARow, value);
    return value;
}

// ---- Templates and pictures ---------------------------------------------------

std::string TQorCustomDBAdvWebGrid::ExpandTemplate(int ACol, int ARow, TDataSet* ADataSet,
                                                   const std::string& ATemplate) {
    std::string result;
    std::string_view rest = ATemplate;
    for (;;) {
        const std::size_t p = rest.find("(#");
        if (p == std::string_view::npos) break;
        const std::size_t close = rest.find(')', p + 2);
        if (close == std::string_view::npos) break;
        result += rest.substr(0, p);
        const std::string name(rest.substr(p + 2, close - p - 2));
        rest.remove_prefix(close + 1);
        std::string value;
        if (ADataSet && ADataSet->Active()) {
            if (const TField* f = ADataSet->FindField(name)) {
                if (f->DataType() != ftGraphic) {
                    value = FieldHTML(f->AsString());
                } else {
                    int w = 0, h = 0;
                    const std::string file = BlobToImageFile(*f, w, h);
                    const TQorWebGridColumn& col = *FColumns->Items(ACol);
                    value = CreateImageTag(GetCacheURL() + file, col.ImageWidth(), true, col.ImageHeight(),
                                           f->DisplayLabel());
                }
            }
        } else {
            value = "[" + FieldHTML(name) + "]";
        }
        if (OnTemplateData) OnTemplateData(*this, ACol, ARow, value);
        result += value;
    }
    result += rest;
    return result;
}

std::string TQorCustomDBAdvWebGrid::BlobToImageFile(const TField& AField, int& AWidth, int& AHeight) {
    AWidth = AHeight = 0;
    if (AField.DataType() != ftGraphic) return {};
    // The stored bytes where they lie, not a copy.
    const TCellValue value = AField.Value();
    const TBlobData* blob = std::get_if<TBlobData>(&value);
    const std::string copied = blob ? std::string() : AField.BlobBytes();
    const std::string_view bytes = blob ? std::string_view(blob->Bytes()) : std::string_view(copied);
    if (bytes.size() <= 2) return {};
    TIWApplication* app = WebApplication();
    // A file the session's cache no longer holds is made again.
    auto usable = [&](const TPictureFile& kept) {
        return app && std::filesystem::exists(std::filesystem::path(app->UserCacheDir()) / kept.File);
    };
    auto found = [&](const TPictureFile& kept) {
        AWidth = kept.Width;
        AHeight = kept.Height;
        return kept.File;
    };
    // The same bytes as last time: nothing to read.
    const std::weak_ptr<const std::string> identity = blob ? blob->Identity() : std::weak_ptr<const std::string>();
    if (blob)
        for (const TPictureFile& kept : FPictureFiles)
            if (!kept.Bytes.owner_before(identity) && !identity.owner_before(kept.Bytes) && usable(kept))
                return found(kept);
    // Bytes read again or from another record: known by their digest, a
    // session keeping a few bytes per picture, whatever its size.
    const TSha256Digest digest = Sha256Digest(bytes);
    for (TPictureFile& kept : FPictureFiles)
        if (kept.Digest == digest && usable(kept)) {
            kept.Bytes = identity;
            return found(kept);
        }
    const std::string path = PictureFile(bytes, digest, AWidth, AHeight);
    if (path.empty()) return {};
    std::string file = std::filesystem::path(path).filename().string();
    if (FPictureFiles.size() >= kPictureFilesKept) FPictureFiles.pop_front();
    FPictureFiles.push_back({digest, identity, file, AWidth, AHeight});
    return file;
}

std::string TQorCustomDBAdvWebGrid::PopupImageTag(int ACol, const std::string& AFile, int AWidth, int AHeight) {
    const TQorWebGridColumn& col = *FColumns->Items(ACol);
    const int h = col.ImageHeight() != 0 ? col.ImageHeight() : FDefaultRowHeight;
    const int w = col.ImageWidth() != 0 ? col.ImageWidth() : col.Width();
    TIWHTMLTag tag("IMG");
    tag.AddStringParam("SRC", GetCacheURL() + AFile);
    tag.AddStringParam("NAME", Name());
    tag.AddIntegerParam("BORDER", 0);
    tag.AddAltText(ColumnName(ACol));
    if (w > 0) tag.AddIntegerParam("WIDTH", w - 8);
    if (FDefaultRowHeight > 0 && h == 0)
        tag.AddIntegerParam("HEIGHT", FDefaultRowHeight);
    else if (h > 0)
        tag.AddIntegerParam("HEIGHT", h);
    tag.AddStringParam("ALIGN", "top");
    tag.AddStringParam("OnMouseOver", "ImgPopup(this," + IntToStr(AWidth) + "," + IntToStr(AHeight) + ",true)");
    tag.AddStringParam("OnMouseOut",
                       "ImgPopup(this," + IntToStr(w - 8) + "," + IntToStr(FDefaultRowHeight) + ",false)");
    return tag.Render();
}

// ---- Cell contents ---------------------------------------------------------------

void TQorCustomDBAdvWebGrid::GetCellData(int ACol, int ARow, std::string& AValue) {
    AValue.clear();
    if (!IsDataSetActive() || DataSet()->Eof() || DataSet()->IsEmpty() || ACol < 0 || ACol >= FColumns->Count()) {
        AValue = "&nbsp;";
        return;
    }
    TDataSet& ds = *DataSet();
    const TQorDBWebGridColumn& col = *Columns().Items(ACol);
    if (!col.Template().empty()) AValue = ExpandTemplate(ACol, ARow, &ds, col.Template());
    if (!col.DataField().empty()) {
        const TField* f = ds.FindField(col.DataField());
        if (!f) {
            AValue = "&nbsp;";
        } else if (IsFloatField(*f)) {
            std::string text;
            if (col.ColumnType() == ctDynEdit || col.ColumnType() == ctDynText) {
                char buf[64];
                text = ReadOrStored(*f, [&] {
                    std::snprintf(buf, sizeof buf, "%g", f->AsFloat());
                    return f->IsNull() ? std::string() : std::string(buf);
                });
            } else {
                text = ReadOrStored(*f, [&] { return f->DisplayText(); });
            }
            const char sep = CurrentFormatSettings().DecimalSeparator;
            if (col.ColumnType() == ctDynEdit || col.ColumnType() == ctDynText) {
                for (char& c : text)
                    if (c == '.') c = FDecimalPoint;
            } else {
                for (char& c : text)
                    if (c == sep) c = FDecimalPoint;
            }
            AValue = FieldHTML(text);
        } else if (IsDateField(*f)) {
            if (col.Editor() == edDatePicker) {
                AValue = FieldHTML(ReadOrStored(*f, [&] {
                    const TDateTime v = f->IsNull() ? 0 : f->AsDateTime();
                    return v != 0 ? DateToCellText(v) : std::string();
                }));
            } else {
                AValue = FieldHTML(ReadOrStored(*f, [&] { return f->DisplayText(); }));
            }
        } else if (f->DataType() == ftGraphic) {
            int w = 0, h = 0;
            const std::string file = BlobToImageFile(*f, w, h);
            if (!file.empty()) {
                if (col.ColumnType() == ctPopupImage) {
                    AValue =
                        "&nbsp;<DIV style=\"position:absolute;\" onmouseover=\"this.style.zIndex='10'\" "
                        "onmouseout=\"this.style.zIndex='0'\">" +
                        PopupImageTag(ACol, file, w, h) + "</DIV>";
                } else {
                    std::string tag = CreateImageTag(GetCacheURL() + file, col.ImageWidth(), true, col.ImageHeight(),
                                                     ColumnName(ACol));
                    if (OnImageClick) {
                        std::string confirm;
                        AppendJSString(confirm, col.ClickConfirm());
                        // ImgClick(obj, column, row, confirmation, client object).
                        tag = "<a href=\"#\" onclick=\"ImgClick(" + HTMLName() + "Obj," + IntToStr(ACol) + "," +
                              IntToStr(ARow) + ",'" + HTMLAttr(confirm) + "'," + IWCLName() + ")\">" + tag + "</a>";
                    }
                    AValue = tag;
                }
            }
        } else if (f->IsBlob()) {
            AValue = FieldHTML(f->AsString());
        } else {
            AValue = FieldHTML(ReadOrStored(*f, [&] { return f->DisplayText(); }));
        }
        if (AValue.empty()) AValue = "&nbsp;";
    }
    if (OnGetCellData) OnGetCellData(*this, ARow, ACol, AValue);
}

std::unique_ptr<TIPicture> TQorCustomDBAdvWebGrid::GetCellPicture(int ACol, int ARow) {
    std::unique_ptr<TIPicture> picture;
    if (ACol < 0 || ACol >= FColumns->Count()) return picture;
    const TQorDBWebGridColumn& col = *Columns().Items(ACol);
    if (FImages && (col.ColumnType() == ctImage || col.ColumnType() == ctDataImage)) {
        int index = col.ImageIndex();
        if (col.ColumnType() == ctDataImage) {
            std::string text;
            GetCellData(ACol, ARow, text);
            if (!TryStrToInt(text, index)) index = -1;
        }
        if (index >= 0 && index < FImages->Count()) {
            picture = std::make_unique<TIPicture>();
            TStringStream stream(EncodePng(FImages->GetBitmap(index)));
            picture->LoadFromStream(&stream);
        }
    }
    if (IsDataSetActive() && !DataSet()->IsEmpty() && !col.DataField().empty()) {
        const TField* f = DataSet()->FindField(col.DataField());
        const std::string bytes = f && f->DataType() == ftGraphic ? f->BlobBytes() : std::string();
        if (!PictureBytes(bytes).empty()) {
            picture = std::make_unique<TIPicture>();
            TStringStream stream{std::string(PictureBytes(bytes))};
            picture->LoadFromStream(&stream);
        }
    }
    return picture;
}

void TQorCustomDBAdvWebGrid::GetURLText(int ACol, int ARow, const std::string& AText, std::string& AResult) {
    std::string text = AText;
    if (ACol >= 0 && ACol < FColumns->Count()) {
        text = "&nbsp;";
        if (IsDataSetActive()) {
            const std::string& name = Columns().Items(ACol)->URLTextField();
            const TField* f = name.empty() ? nullptr : DataSet()->FindField(name);
            if (f && !f->DisplayText().empty()) text = FieldHTML(f->DisplayText());
        }
    }
    TQorCustomWebGrid::GetURLText(ACol, ARow, text, AResult);
}

void TQorCustomDBAdvWebGrid::GetCellDetail(int ACol, int ARow, std::string& AValue) {
    if (!IsDataSetActive()) return;
    if ((FDetailRowShow == dsServerOpen || FDetailRowShow == dsServerOneOpen) &&
        !GetDetailState(static_cast<int>(std::min<int64_t>(int64_t{FRowOffset} + ARow, kGridMaxRowOffset))))
        return;
    if (ACol < 0 || ACol >= FColumns->Count()) return;
    const TQorWebGridColumn& col = *FColumns->Items(ACol);
    if (!col.DetailTemplate().empty())
        AValue = ExpandTemplate(ACol, ARow, DataSet(), col.DetailTemplate());
    else if (OnGetCellDetail)
        OnGetCellDetail(*this, ARow, ACol, AValue);
}

void TQorCustomDBAdvWebGrid::GetCellEditValue(int ACol, const std::string& AValue, std::string& AResult) {
    AResult = AValue;
    if (!IsDataSetActive() || ACol < 0 || ACol >= FColumns->Count()) return;
    const TField* f = DataSet()->FindField(Columns().Items(ACol)->DataField());
    if (f && f->FieldKind() == fkLookup && f->LookupDataSet() && !f->LookupKeyFields().empty() &&
        !f->KeyFields().empty() && !f->LookupResultField().empty()) {
        if (const TField* key = DataSet()->FindField(f->KeyFields())) AResult = key->AsString();
        return;
    }
    if (!f || f->DataType() == ftGraphic) return;
    // A cell that shows the field as it stands gives its text itself, line
    // breaks as stored: posted back unchanged, it is known as unchanged.
    const std::string stored = f->IsBlob() ? f->AsString() : ReadOrStored(*f, [&] { return f->DisplayText(); });
    if (FieldHTML(stored) == AValue) AResult = HTMLText(stored);
}

void TQorCustomDBAdvWebGrid::StateValueDrawn(int ACol, const std::string& AValue) {
    if (!IsDataSetActive() || ACol < 0) return;
    const TDataSet& ds = *DataSet();
    // Only a row drawn with the record in edit or insert holds editors.
    if (ds.State() != dsEdit && ds.State() != dsInsert) return;
    TDrawnRow& d = FDrawnRow;
    if (d.State != ds.State() || d.Index != ds.CursorIndex() || d.Mark != ds.GetBookmark()) {
        d = {};
        d.State = ds.State();
        d.Index = ds.CursorIndex();
        d.Mark = ds.GetBookmark();
    }
    const auto c = static_cast<std::size_t>(ACol);
    if (d.Values.size() <= c) {
        d.Values.resize(c + 1);
        d.Known.resize(c + 1, false);
    }
    d.Values[c] = AValue;
    d.Known[c] = true;
}

const std::string* TQorCustomDBAdvWebGrid::DrawnStateValue(int ACol) const {
    if (!IsDataSetActive() || ACol < 0) return nullptr;
    const TDataSet& ds = *DataSet();
    const TDrawnRow& d = FDrawnRow;
    const auto c = static_cast<std::size_t>(ACol);
    if (c >= d.Values.size() || !d.Known[c]) return nullptr;
    if (d.State != ds.State() || d.Index != ds.CursorIndex() || d.Mark != ds.GetBookmark()) return nullptr;
    return &d.Values[c];
}

bool TQorCustomDBAdvWebGrid::EditRowUnsaved() const {
    return IsDataSetActive() && (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert) &&
           DataSet()->Modified();
}

void TQorCustomDBAdvWebGrid::UntouchedCellPosted(int ACol) {
    // A field that refused what was typed for it, left as the page shows it
    // again, holds a value the user accepts.
    if (const TField* f = StoredField(ACol)) DataSet()->AcceptField(*f);
}

const TField* TQorCustomDBAdvWebGrid::LookupComboField(int ACol) {
    if (ACol < 0 || ACol >= FColumns->Count() || !IsDataSetActive()) return nullptr;
    const TQorDBWebGridColumn& col = *Columns().Items(ACol);
    const TField* f = col.DataField().empty() ? nullptr : DataSet()->FindField(col.DataField());
    if (f && f->FieldKind() == fkLookup && f->LookupDataSet() && f->LookupDataSet()->Active() &&
        !f->LookupKeyFields().empty() && !f->KeyFields().empty() && !f->LookupResultField().empty())
        return f;
    return nullptr;
}

void TQorCustomDBAdvWebGrid::ForEachLookupOption(
    const TField& Field, const std::function<void(const std::string&, const std::string&)>& Option) {
    TDataSet& lookup = *Field.LookupDataSet();
    const TField& key = lookup.FieldByName(Field.LookupKeyFields());
    const TField& result = lookup.FieldByName(Field.LookupResultField());
    const TBookmark mark = lookup.GetBookmark();
    lookup.DisableControls();
    struct Restore {
        TDataSet& ds;
        const TBookmark& mark;
        ~Restore() {
            if (!mark.empty() && ds.BookmarkValid(mark)) ds.GotoBookmark(mark);
            ds.EnableControls();
        }
    } restore{lookup, mark};
    for (lookup.First(); !lookup.Eof(); lookup.Next()) {
        const std::string k = key.AsString(), r = result.AsString();
        if (!k.empty() && !r.empty()) Option(k, r);
    }
}

int TQorCustomDBAdvWebGrid::ComboOptionCount(int ACol) {
    const TField* f = LookupComboField(ACol);
    if (!f) return TQorCustomWebGrid::ComboOptionCount(ACol);
    int listed = 0;
    ForEachLookupOption(*f, [&](const std::string&, const std::string&) { ++listed; });
    return listed;
}

void TQorCustomDBAdvWebGrid::GetComboOptions(int ACol, const std::string& AValue, std::string& AResult,
                                             std::string* ADrawn) {
    AResult.clear();
    if (ACol < 0 || ACol >= FColumns->Count()) return;
    const TQorDBWebGridColumn& col = *Columns().Items(ACol);
    if (const TField* f = LookupComboField(ACol)) {
        int selected = -1, listed = 0;
        ForEachLookupOption(*f, [&](const std::string&, const std::string& r) {
            if (r == AValue) selected = listed;
            ++listed;
        });
        if (selected < 0 && AValue.empty() && col.ComboEditorPromptIndex() >= 0)
            selected = col.ComboEditorPromptIndex();
        listed = 0;
        std::string chosenKey;
        ForEachLookupOption(*f, [&](const std::string& k, const std::string& r) {
            AResult += "<OPTION VALUE=\"" + HTMLAttr(k) + "\"";
            if (listed == selected) {
                AResult += " SELECTED";
                chosenKey = k;
            }
            AResult += ">" + HTMLText(r) + "</OPTION>";
            ++listed;
        });
        if (!ADrawn) return;
        if (selected < 0 || selected >= listed)
            AppendUnlistedOption(AResult, AValue, ADrawn);
        else
            *ADrawn = AttrValueAsRead(chosenKey);
        return;
    }
    const TStringList& items = col.ComboItems();
    const TStringList& values = col.ComboValues();
    auto optionValue = [&](int i) -> const std::string& { return values.Count() > i ? values[i] : items[i]; };
    int selected = -1;
    for (int i = 0; i < items.Count(); ++i)
        if (optionValue(i) == AValue || items[i] == AValue) selected = i;
    if (selected < 0 && col.ComboEditorPromptIndex() >= 0 && AValue.empty()) selected = col.ComboEditorPromptIndex();
    for (int i = 0; i < items.Count(); ++i) {
        AResult += "<OPTION VALUE=\"" + HTMLAttr(optionValue(i)) + "\"";
        if (selected == i) AResult += " SELECTED";
        AResult += ">" + HTMLText(items[i]) + "</OPTION>";
    }
    if (!ADrawn) return;
    if (selected < 0 || selected >= items.Count())
        AppendUnlistedOption(AResult, AValue, ADrawn);
    else
        *ADrawn = AttrValueAsRead(optionValue(selected));
}

void TQorCustomDBAdvWebGrid::GetColumnTitle(int ACol, std::string& AResult) {
    const TQorDBWebGridColumn& col = *Columns().Items(ACol);
    AResult = col.Title();
    if (AResult.empty() && !col.DataField().empty() && IsDataSetActive())
        if (const TField* f = DataSet()->FindField(col.DataField())) AResult = HTMLText(f->DisplayLabel());
}

// ---- Data-set protocol -------------------------------------------------------------

TQorGridState TQorCustomDBAdvWebGrid::GetGridState() {
    if (!IsDataSetActive()) return gsBrowse;
    switch (DataSet()->State()) {
        case dsEdit:
            return gsEdit;
        case dsInsert:
            return gsInsert;
        default:
            return gsBrowse;
    }
}

void TQorCustomDBAdvWebGrid::GetPagingInfo(int& ATotalRows, int& ARowOffset, int& AActiveRowInPage) {
    if (!IsDataSetActive()) {
        ATotalRows = FShowRowsAlways ? FRowCount : 0;
        ARowOffset = 0;
        AActiveRowInPage = 2;
        return;
    }
    TDataSet& ds = *DataSet();
    const bool inserting = ds.State() == dsInsert;
    // The static cursor knows its size and position: nothing has to move to
    // count, whatever the offset.
    const int n = ds.RecordCount();
    int total = n;
    if (FShowRowsAlways && total < FRowCount) total = FRowCount;
    ATotalRows = total + (inserting ? 1 : 0);
    const int c = std::max(ds.CursorIndex(), 0);
    AActiveRowInPage = FRowCount > 0 ? c % FRowCount : c;
    ARowOffset = c - AActiveRowInPage;
    // A record in edit or insert is never posted or ended by drawing: the
    // rows are read through a view, and the cursor stays where it is. So is
    // one of the detail set: moving this cursor would make it follow.
    if (ds.State() == dsEdit || inserting || DetailPending()) {
        ds.SetViewRow(FAsyncEdit && FAsyncEditing ? c : ARowOffset);
        return;
    }
    if (FAsyncEdit && FAsyncEditing) return;
    // Back on the remembered record (off the end marker a last Next left),
    // then to the first record of the page for the rows that follow. As any
    // move, this ends an edit or insert; the row loop opens it again.
    if (const TBookmark mark = ds.GetBookmark(); !mark.empty()) ds.GotoBookmark(mark);
    if (AActiveRowInPage > 0) ds.MoveBy(-AActiveRowInPage);
}

int TQorCustomDBAdvWebGrid::GetActiveRowInPage() {
    if (!IsDataSetActive()) return 0;
    const int c = std::max(DataSet()->CursorIndex(), 0);
    return FRowCount > 0 ? c % FRowCount : c;
}

void TQorCustomDBAdvWebGrid::SaveRenderPosition() {
    FBookMark.clear();
    if (IsDataSetActive()) FBookMark = DataSet()->GetBookmark();
}

void TQorCustomDBAdvWebGrid::RestoreRenderPosition() {
    if (!IsDataSetActive()) return;
    TDataSet& ds = *DataSet();
    if (ds.ViewRow() >= 0) {
        // The cursor never moved while reading through the view.
        ds.SetViewRow(-1);
        return;
    }
    // Moving onto the record it is on would still post or end its edit.
    if (!FBookMark.empty() && ds.BookmarkValid(FBookMark) && ds.GetBookmark() != FBookMark) ds.GotoBookmark(FBookMark);
}

bool TQorCustomDBAdvWebGrid::BeginRender() {
    if (!IsDataSetActive()) return true;
    SaveRenderPosition();
    FDetailBookMark.clear();
    if (TDataSet* detail = FDetailLink.DataSet(); detail && detail->Active()) {
        FDetailBookMark = detail->GetBookmark();
        FDetailState = detail->State();
    }
    if (!FDetailGrid && !FControlsDisabled) {
        DataSet()->DisableControls();
        FControlsDisabled = true;
    }
    return true;
}

void TQorCustomDBAdvWebGrid::EndRender() {
    if (!IsDataSetActive()) return;
    RestoreRenderPosition();
    if (FControlsDisabled) {
        FControlsDisabled = false;
        DataSet()->EnableControls();
    }
    TDataSet* detail = FDetailLink.DataSet();
    if (!detail || !detail->Active() || DetailPending()) return;
    if (FDetailGrid && !FDetailBookMark.empty() && detail->BookmarkValid(FDetailBookMark))
        detail->GotoBookmark(FDetailBookMark);
    if (detail->State() != dsBrowse) return;
    if (FDetailState == dsEdit)
        detail->Edit();
    else if (FDetailState == dsInsert)
        detail->Insert();
}

void TQorCustomDBAdvWebGrid::PostHiddenEdit() {
    if (IsDataSetActive()) DataSet()->CheckBrowseMode();
}

void TQorCustomDBAdvWebGrid::PrepareDetailGrid(TQorCustomWebGrid* AGrid) {
    auto* grid = dynamic_cast<TQorCustomDBAdvWebGrid*>(AGrid);
    if (!grid || !grid->IsDataSetActive()) return;
    TDataSet& ds = *grid->DataSet();
    if (grid->DataSource() == DetailSource()) {
        // Its pending edit is drawn where it stands: a move would post it.
        if (DetailPending()) return;
        if (!FDetailBookMark.empty() && ds.BookmarkValid(FDetailBookMark)) ds.GotoBookmark(FDetailBookMark);
        if (FDetailState == dsEdit) {
            ds.First();
            ds.MoveBy(grid->FDetailRow);
            ds.Edit();
            if (IsDataSetActive() && !FControlsDisabled) {
                DataSet()->DisableControls();
                FControlsDisabled = true;
            }
        }
    } else {
        ds.First();
        ds.MoveBy(grid->RowOffset());
    }
}

void TQorCustomDBAdvWebGrid::BeginEditRow() {
    TQorCustomWebGrid::BeginEditRow();
    if (!IsDataSetActive()) return;
    DataSet()->Edit();
    FDetailRow = GetRecordIndex();
    HoldEdit();
}

void TQorCustomDBAdvWebGrid::CancelEditRow() {
    TQorCustomWebGrid::CancelEditRow();
    FEditOwner = {};
    if (IsDataSetActive()) DataSet()->Cancel();
}

void TQorCustomDBAdvWebGrid::HoldEdit() {
    if (!IsDataSetActive()) return;
    const TDataSet& ds = *DataSet();
    if (ds.State() != dsEdit && ds.State() != dsInsert) return;
    FEditOwner.Held = true;
    FEditOwner.Insert = ds.State() == dsInsert;
    FEditOwner.Mark = ds.GetBookmark();
    FEditOwner.PageRow = GetActiveRowInPage();
    FEditOwner.Record = ds.RecordName();
}

bool TQorCustomDBAdvWebGrid::PostFindsNoEdit() {
    // The record the edit began on is gone from under it, or neither the
    // grid nor the data set has an edit (it ended since the page was drawn).
    return EditLeftUnder() || (!FEditOwner.Held && GetGridState() == gsBrowse);
}

bool TQorCustomDBAdvWebGrid::EditLeftUnder() const {
    if (!FEditOwner.Held) return false;
    if (!IsDataSetActive()) return true;
    const TDataSet& ds = *DataSet();
    if (FEditOwner.Insert) return ds.State() != dsInsert;
    // Still in edit, or browsing after a post of it, on that very record: a
    // reopen or re-query reads every record anew, as another one.
    return ds.State() == dsInsert || !ds.BookmarkValid(FEditOwner.Mark) ||
           ds.CompareBookmarks(ds.GetBookmark(), FEditOwner.Mark) != 0;
}

void TQorCustomDBAdvWebGrid::EndEditLeftUnder() {
    const int row = FEditOwner.PageRow;
    FEditOwner = {};
    EditEndedUnder(row);
}

void TQorCustomDBAdvWebGrid::FollowInsert() {
    TDataSet* ds = DataSet();
    const bool inserting = ds && ds->Active() && ds->State() == dsInsert;
    if (inserting && FInsertRow < 0) {
        FInsertRow = std::max(ds->CursorIndex(), 0);
        FCountBeforeInsert = ds->RecordCount();
        TQorCustomWebGrid::InsertRows(FInsertRow, 1);
    } else if (!inserting && FInsertRow >= 0) {
        const bool posted = ds && ds->Active() && ds->RecordCount() > FCountBeforeInsert;
        if (!posted) TQorCustomWebGrid::DeleteRows(FInsertRow, 1);
        FInsertRow = -1;
    }
}

void TQorCustomDBAdvWebGrid::InsertRow() {
    // Already inserting: keep that record and what was typed into it.
    if (IsDataSetActive() && DataSet()->State() != dsInsert) DataSet()->Insert();
    HoldEdit();
}

bool TQorCustomDBAdvWebGrid::PostEditRow(bool AForce) {
    // Nothing is written, least of all into the record now current.
    if (PostFindsNoEdit()) {
        if (EditLeftUnder()) EndEditLeftUnder();
        PostOfEndedEdit(AForce);
        return false;
    }
    if (IsDataSetActive() && DataSet()->State() != dsEdit) DataSet()->Edit();
    const bool ok = TQorCustomWebGrid::PostEditRow(AForce);
    if (!IsDataSetActive()) return ok;
    if (!ok) {
        // A value the cell could not take keeps the others as typed; the
        // page's own check refusing the row starts it afresh.
        if (FRowRefused) return ok;
        DataSet()->Cancel();
        DataSet()->Edit();
    } else {
        // A refused post (constraint, type, lock) raises to the page's error
        // alert and leaves the record in edit with its values.
        DataSet()->Post();
        FEditOwner = {};
    }
    return ok;
}

TCellValueRules TQorCustomDBAdvWebGrid::CellValueRules(int ACol, int APageRow) {
    TCellValueRules rules = TQorCustomWebGrid::CellValueRules(ACol, APageRow);
    if (!IsDataSetActive() || ACol < 0 || ACol >= FColumns->Count()) return rules;
    const TQorDBWebGridColumn& col = *Columns().Items(ACol);
    const TField* f = col.DataField().empty() ? nullptr : DataSet()->FindField(col.DataField());
    if (f && f->FieldKind() == fkLookup) f = DataSet()->FindField(f->KeyFields());
    if (!f || col.Editor() == edCheckbox) return rules;
    // A stored record keeps its key: cleared, the database would refuse the
    // record in its own words, or lose it.
    rules.Required = f->PrimaryKey() && DataSet()->State() == dsEdit;
    // The field decides what a number or a date must be; a spin editor
    // keeps its bounds.
    if (IsIntegerField(*f)) {
        if (col.Editor() != edSpinEdit) rules.Kind = TCellValueKind::Integer;
    } else if (IsFloatField(*f)) {
        rules.Kind = TCellValueKind::Number;
        rules.Bounded = false;
    } else if (IsDateField(*f)) {
        rules.Kind = col.Editor() == edDatePicker ? TCellValueKind::Date : TCellValueKind::DateTime;
    }
    return rules;
}

TField* TQorCustomDBAdvWebGrid::StoredField(int ACol) {
    if (!IsDataSetActive() || ACol < 0 || ACol >= FColumns->Count()) return nullptr;
    const std::string& name = Columns().Items(ACol)->DataField();
    TField* f = name.empty() ? nullptr : DataSet()->FindField(name);
    if (f && f->FieldKind() == fkLookup) f = DataSet()->FindField(f->KeyFields());
    return f;
}

std::string TQorCustomDBAdvWebGrid::CellValueRefusal(int ACol, int APageRow, const std::string& Value) {
    std::string why = TQorCustomWebGrid::CellValueRefusal(ACol, APageRow, Value);
    if (!why.empty() || !FStoringTyped || Columns().Items(ACol)->Editor() == edNone) return why;
    TField* f = StoredField(ACol);
    if (!f || PostedUntouched(ACol, Value)) return why;
    // Another control of the field (an edit above the grid) brought another
    // new value in this request: neither is taken.
    const std::uint64_t round = TypingRound();
    if (std::optional<std::string> other = DataSet()->TypedElsewhere(*f, this, Value, round)) {
        DataSet()->UndoTyped(*f, round);
        why = TypedTwiceRefusal(Value, *other);
    }
    return why;
}

void TQorCustomDBAdvWebGrid::EditedCellRefused(int ACol) {
    // Another control's post (a navigator's) must not write the record
    // without what the user typed here.
    if (!IsDataSetActive() || ACol < 0 || ACol >= FColumns->Count()) return;
    TDataSet& ds = *DataSet();
    const TField* f =
        Columns().Items(ACol)->DataField().empty() ? nullptr : ds.FindField(Columns().Items(ACol)->DataField());
    if (f && f->FieldKind() == fkLookup) f = ds.FindField(f->KeyFields());
    if (f) ds.RefuseField(*f);
}

void TQorCustomDBAdvWebGrid::SetCellData(int ACol, int ARow, const std::string& AValue, bool AForce) {
    if (!IsDataSetActive() || ACol < 0 || ACol >= FColumns->Count()) return;
    TDataSet& ds = *DataSet();
    if (ds.State() != dsEdit && ds.State() != dsInsert) return;
    // Typed for a record the data set has since left: it goes nowhere.
    if (FStoringTyped && EditLeftUnder()) return;
    const TQorDBWebGridColumn& col = *Columns().Items(ACol);
    if (col.DataField().empty() || col.Editor() == edNone) return;
    TField* f = &ds.FieldByName(col.DataField());
    std::string value = AValue;
    if (OnSetCellData) OnSetCellData(*this, ARow, ACol, value);
    if (f->FieldKind() == fkLookup) f = &ds.FieldByName(f->KeyFields());
    if (f->DataType() == ftBlob || f->DataType() == ftGraphic || f->DataType() == ftFmtMemo) return;
    if (FStoringTyped && !AForce) ds.NoteTyped(*f, this, TypingRound());
    if (col.Editor() == edCheckbox) value = col.CheckText(value);
    if (IsIntegerField(*f) || IsFloatField(*f)) {
        // A number as a whole or nothing: text that is no number is refused
        // (posted values were checked before), never cut to its leading
        // digits. Only a file's rows (AForce) keep the lenient reading.
        const std::string t = Trim(value);
        int64_t whole = 0;
        double v = 0;
        if (t.empty())
            f->Clear();
        else if (IsIntegerField(*f) && cellvalue::TryInteger(t, true, whole))
            f->SetAsLargeInt(whole);
        else if (IsFloatField(*f) && cellvalue::TryNumber(t, true, FDecimalPoint, v))
            f->SetAsFloat(v);
        else if (!AForce)
            throw EConvertError(CellName(ACol, GetRecordIndex()) + ": " +
                                cellvalue::Refusal(t, CellValueRules(ACol, GetActiveRowInPage())));
        else if (IsFloatField(*f))
            f->SetAsFloat(LeadingNumber(t, FDecimalPoint));
        else if (const double lead = LeadingNumber(t, FDecimalPoint); std::fabs(lead) < kWholeLimit)
            f->SetAsLargeInt(static_cast<int64_t>(lead));
        else
            f->SetAsLargeInt(0);
    } else if (IsDateField(*f) && col.Editor() == edDatePicker) {
        f->SetAsDateTime(value.empty() ? 0 : CellTextToDate(value));
    } else {
        f->SetAsString(value);
    }
}

void TQorCustomDBAdvWebGrid::GotoRow(int ARow) {
    if (!IsDataSetActive()) return;
    DataSet()->First();
    DataSet()->MoveBy(ARow);
}

void TQorCustomDBAdvWebGrid::ViewRecord(int ARow) {
    if (!IsDataSetActive()) return;
    DataSet()->SetViewRow(std::max(ARow, 0));
}

bool TQorCustomDBAdvWebGrid::NextRecord() {
    if (!IsDataSetActive()) return false;
    if (const int view = DataSet()->ViewRow(); view >= 0) {
        if (!DataSet()->Eof()) DataSet()->SetViewRow(view + 1);
        return DataSet()->Eof();
    }
    DataSet()->Next();
    return DataSet()->Eof();
}

void TQorCustomDBAdvWebGrid::OpenNode(int ARow) {
    TQorCustomWebGrid::OpenNode(ARow);
    if ((FDetailRowShow == dsServerOpen || FDetailRowShow == dsServerOneOpen) && IsDataSetActive()) {
        DataSet()->First();
        DataSet()->MoveBy(static_cast<int>(std::min<int64_t>(int64_t{FRowOffset} + ARow, kGridMaxRowOffset)));
    }
}

std::unique_ptr<TIWHTMLTag> TQorCustomDBAdvWebGrid::RenderHTML(TIWBaseHTMLComponentContext& AContext) {
    FDataLink.SetRecordChanged(false);
    // The page drawn anew holds only the edit the data set has now (the row
    // loop takes it again).
    if (GetGridState() == gsBrowse) FEditOwner = {};
    return TQorCustomWebGrid::RenderHTML(AContext);
}

std::unique_ptr<TIWXMLTag> TQorCustomDBAdvWebGrid::RenderAsync(TIWBaseHTMLComponentContext& AContext) {
    // An edit whose record the data set left under it ends in the browser
    // too, before the cells show what the data set holds now.
    if (EditLeftUnder()) EndEditLeftUnder();
    if (FDataLink.IsRecordChanged()) {
        FDataLink.SetRecordChanged(false);
        AsyncUpdateAllCells();
    }
    return TQorCustomWebGrid::RenderAsync(AContext);
}

void TQorCustomDBAdvWebGrid::SetValue(const std::string& AValue) {
    // A detail grid the page did not draw (under a closed node) posts an
    // empty state: it holds no typed values, least of all empty ones for a
    // record still in edit there.
    if (AValue.empty() && FIsDetail) return;
    TQorCustomWebGrid::SetValue(AValue);
    if (IsDataSetActive()) FDetailState = DataSet()->State();
}

}  // namespace qor
