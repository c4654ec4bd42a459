/*
 * Resolves picture references to URLs and copies pictures and item properties for the navigation
 * bars' shared collections.
 */
#include "controls/navigation/NavBarCollections.h"

#include "controls/navigation/NavBarText.h"
#include "platform/web/IWImageList.h"

namespace qor {

using namespace navbartext;

void TQorPicture::Assign(const TPersistent& source) {
    // A source of another type is ignored without an error, and nothing changes.
    if (const auto* p = dynamic_cast<const TQorPicture*>(&source)) {
        fileName_ = p->fileName_;
        imageIndex_ = p->imageIndex_;
    }
}

std::string TQorPicture::ImageRef(const TIWControl*, const TImageList* Images) const {
    // A file name wins over the index; an index outside the list, like the default -1, yields an
    // empty string.
    if (!fileName_.empty()) return Slashes(fileName_);
    if (Images && imageIndex_ >= 0 && imageIndex_ < Images->Count()) return Images->ExtractImageURL(imageIndex_);
    return {};
}

std::string PictureFileURL(const TQorPicture& picture) { return Slashes(picture.FileName()); }

std::string TNavBarItem::DisplayName() const { return caption_.empty() ? "Item " + std::to_string(Index()) : caption_; }

void TNavBarItem::AssignItem(const TNavBarItem& s) {
    caption_ = s.caption_;
    glyph_.Assign(s.glyph_);
    hint_ = s.hint_;
    isDivider_ = s.isDivider_;
    level_ = s.level_;
    link_ = s.link_;
    script_ = s.script_;
    tag_ = s.tag_;
    target_ = s.target_;
}

}  // namespace qor
