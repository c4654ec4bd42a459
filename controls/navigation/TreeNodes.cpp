/*
 * Keeps a forest of nodes in two structures at once: parent, first-child and sibling links give
 * the order, while the children_ and roots_ vectors own the nodes. Single insertions pass through
 * LinkNew and removals through Delete and Unlink, which must keep both sides in step. Loading runs
 * ReadNode into a temporary forest and then takes over its nodes, and Assign copies a forest by
 * writing it to memory and reading it back. The reading_ flag holds back change notices during a
 * load, and deleting_ makes a node on its way out ignore further edits.
 */
#include "controls/navigation/TreeNodes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCodec.h"

namespace qor {

namespace {

// Size field, reserved block, child count and the fixed fields: the least
// a node record takes.
constexpr int64_t kMinRecordBytes = 4 + TAdvTreeNodes::kRecordFixedSize;
constexpr int kReservedBytes = 16;
// Text, hint, URL, image URL and collapsed-image URL; WriteNode and ReadNode must use them in this
// same order.
constexpr int kStringCount = 5;

[[noreturn]] void InvalidData() { throw EReadError("Invalid tree data"); }

// The text as stored: at most kMaxStreamedChars code units, never ending
// inside a surrogate pair.
std::u16string StoredText(const std::string& text) {
    std::u16string s = Utf8ToUtf16(text);
    if (s.size() > TAdvTreeNodes::kMaxStreamedChars) {
        std::size_t n = TAdvTreeNodes::kMaxStreamedChars;
        // A high surrogate in the last kept place has lost its partner to the cut, so it goes too.
        // The length is later written as one byte, so the limit must not pass 255.
        if (s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
        s.resize(n);
    }
    return s;
}

int64_t Remaining(TStream& s) { return s.Size() - s.Position(); }

// Checks a count of node records against the bytes left.
int CheckedCount(int32_t count, TStream& s) {
    // Dividing the bytes left avoids an overflowing product and rejects an absurd count before any
    // node is created. With room for two minimal records, a count of 3 fails here.
    if (count < 0 || count > Remaining(s) / kMinRecordBytes) InvalidData();
    return count;
}

bool ReadFlag(TStream& s) {
    const uint8_t v = s.ReadU8();
    if (v > 1) InvalidData();
    return v == 1;
}

void WriteNode(TStream& s, const TAdvTreeNode& node) {
    const std::array<std::u16string, kStringCount> strings{StoredText(node.Text()), StoredText(node.Hint()),
                                                           StoredText(node.URL()), StoredText(node.ImageURL()),
                                                           StoredText(node.ImageCollapsedURL())};
    // The size leaves out its own four bytes and the child records, and counts code units, not
    // bytes: "abc" adds 3 though it takes 6 bytes. ReadNode rebuilds the same sum, so the two must
    // change together.
    int32_t size = TAdvTreeNodes::kRecordFixedSize;
    for (const auto& str : strings) size += static_cast<int32_t>(str.size());
    s.WriteI32(size);
    const std::array<char, kReservedBytes> reserved{};
    s.WriteBuffer(reserved.data(), kReservedBytes);
    s.WriteI32(node.Count());
    s.WriteU8(static_cast<uint8_t>(node.NodeType()));
    s.WriteU8(node.Checked() ? 1 : 0);
    s.WriteI32(node.Tag());
    s.WriteU8(node.IsExpanded() ? 1 : 0);
    for (const auto& str : strings) s.WriteU8(static_cast<uint8_t>(str.size()));
    for (const auto& str : strings)
        for (char16_t c : str) s.WriteU16(static_cast<uint16_t>(c));
    for (const TAdvTreeNode* c = node.getFirstChild(); c; c = c->getNextSibling()) WriteNode(s, *c);
}

// Every node of a subtree, parents before children.
template <class F>
void ForEachNode(TAdvTreeNode* first, F&& f) {
    for (TAdvTreeNode* n = first; n; n = n->getNextSibling()) {
        f(*n);
        ForEachNode(n->getFirstChild(), f);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// TAdvTreeNode

TAdvTreeNode::TAdvTreeNode(TAdvTreeNodes* AOwner) : owner_(AOwner) {}

// Children go with their owning vector; links are not touched, since the
// neighbours may already be gone.
TAdvTreeNode::~TAdvTreeNode() { deleting_ = true; }

void TAdvTreeNode::SetText(std::string v) {
    if (!deleting_) text_ = std::move(v);
}

void TAdvTreeNode::SetData(void* v) {
    if (!deleting_) data_ = v;
}

int TAdvTreeNode::Count() const {
    int n = 0;
    for (const TAdvTreeNode* c = firstChild_; c; c = c->nextSibling_) ++n;
    return n;
}

int TAdvTreeNode::Index() const {
    int n = 0;
    for (const TAdvTreeNode* p = prevSibling_; p; p = p->prevSibling_) ++n;
    return n;
}

int TAdvTreeNode::Level() const {
    int n = 0;
    for (const TAdvTreeNode* p = parent_; p; p = p->parent_) ++n;
    return n;
}

TAdvTreeNode* TAdvTreeNode::AddChild(void* AData, const std::string& S) {
    if (TAdvTreeNode* last = GetLastChild()) return owner_->LinkNew(last, TAdvTreeNodes::TPlace::After, AData, S);
    return owner_->LinkNew(this, TAdvTreeNodes::TPlace::Under, AData, S);
}

TAdvTreeNode* TAdvTreeNode::AddFirstChild(void* AData, const std::string& S) {
    if (firstChild_) return owner_->LinkNew(firstChild_, TAdvTreeNodes::TPlace::Before, AData, S);
    return owner_->LinkNew(this, TAdvTreeNodes::TPlace::Under, AData, S);
}

TAdvTreeNode* TAdvTreeNode::GetLastChild() const {
    TAdvTreeNode* c = firstChild_;
    while (c && c->nextSibling_) c = c->nextSibling_;
    return c;
}

TAdvTreeNode* TAdvTreeNode::Item(int Index) const {
    TAdvTreeNode* c = firstChild_;
    for (int i = 0; c && i < Index; ++i) c = c->nextSibling_;
    if (!c) throw EListError("Invalid index");
    return c;
}

int TAdvTreeNode::IndexOf(const TAdvTreeNode* Value) const {
    int i = 0;
    for (const TAdvTreeNode* c = firstChild_; c; c = c->nextSibling_, ++i)
        if (c == Value) return i;
    return -1;
}

bool TAdvTreeNode::HasAsParent(const TAdvTreeNode* Value) const {
    // Null counts as the level above the top nodes, so it is an ancestor of every node. Otherwise
    // grandparents match as well as the direct parent, but not the node itself.
    if (!Value) return true;
    for (const TAdvTreeNode* p = parent_; p; p = p->parent_)
        if (p == Value) return true;
    return false;
}

bool TAdvTreeNode::IsFirstNode() const { return owner_ && owner_->firstNode_ == this; }

bool TAdvTreeNode::IsFirstChild() const { return IsFirstNode() || (parent_ && parent_->firstChild_ == this); }

void TAdvTreeNode::Assign(const TPersistent& Source) {
    const auto* src = dynamic_cast<const TAdvTreeNode*>(&Source);
    if (!src || deleting_) {
        TPersistent::Assign(Source);
        return;
    }
    // Only the node's own fields are copied: its place, owner and children stay, the data pointer
    // is shared, and no change notice is sent.
    text_ = src->text_;
    data_ = src->data_;
    showText_ = src->showText_;
    nodeType_ = src->nodeType_;
    checked_ = src->checked_;
    url_ = src->url_;
    hint_ = src->hint_;
    imageURL_ = src->imageURL_;
    imageCollapsedURL_ = src->imageCollapsedURL_;
    tag_ = src->tag_;
    isExpanded_ = src->isExpanded_;
}

void TAdvTreeNode::Delete() {
    if (deleting_) return;
    // This destroys the object, so nothing here may touch it afterwards.
    owner_->Delete(this);
}

void TAdvTreeNode::DeleteChildren() {
    // Each Delete frees a node and clears its links, so the children are gathered first; walking
    // nextSibling_ while deleting would lose the chain.
    TDbgList<TAdvTreeNode> list;
    for (TAdvTreeNode* c = firstChild_; c; c = c->nextSibling_) list.Add(c);
    for (int i = list.Count() - 1; i >= 0; --i) list[i]->Delete();
}

// ---------------------------------------------------------------------------
// TAdvTreeNodes

TAdvTreeNodes::TAdvTreeNodes(TIWComponent* AOwner) : owner_(AOwner) {}

TAdvTreeNodes::~TAdvTreeNodes() {
    deleting_ = true;
    // Nodes go without relinking and without notifications.
    roots_.clear();
}

TAdvTreeNode* TAdvTreeNodes::Item(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("Index out of bounds in list read access");
    return roots_[static_cast<std::size_t>(Index)].get();
}

TAdvTreeNode* TAdvTreeNodes::LinkNew(TAdvTreeNode* Relative, TPlace Place, void* AData, const std::string& S) {
    auto node = std::make_unique<TAdvTreeNode>(this);
    TAdvTreeNode* n = node.get();
    if (Relative && Place == TPlace::Before) {
        TAdvTreeNode* sibling = Relative;
        n->parent_ = sibling->parent_;
        n->prevSibling_ = sibling->prevSibling_;
        n->nextSibling_ = sibling;
        if (sibling->prevSibling_) sibling->prevSibling_->nextSibling_ = n;
        sibling->prevSibling_ = n;
        // Only a node placed before the old head moves a head pointer. With top nodes A and B,
        // putting n before B gives A, n, B and leaves firstNode_ on A.
        if (firstNode_ == sibling)
            firstNode_ = n;
        else if (sibling->parent_ && sibling->parent_->firstChild_ == sibling)
            sibling->parent_->firstChild_ = n;
    } else if (Relative && Place == TPlace::After) {
        TAdvTreeNode* sibling = Relative;
        n->parent_ = sibling->parent_;
        n->prevSibling_ = sibling;
        n->nextSibling_ = sibling->nextSibling_;
        if (sibling->nextSibling_) sibling->nextSibling_->prevSibling_ = n;
        sibling->nextSibling_ = n;
    } else if (Relative) {
        // Callers come here only for a childless Relative; an existing chain would be cut off,
        // since firstChild_ is overwritten and the new node gets no siblings.
        n->parent_ = Relative;
        Relative->firstChild_ = n;
    } else {
        firstNode_ = n;
    }
    // The vectors hold nodes in order of creation, so an AddFirst node still goes to the back.
    // Code that needs sibling order must follow the links.
    if (n->parent_)
        n->parent_->children_.push_back(std::move(node));
    else
        roots_.push_back(std::move(node));
    n->SetText(S);
    n->SetData(AData);
    if (!reading_) Changed();
    return n;
}

TAdvTreeNode* TAdvTreeNodes::Add(void* AData, const std::string& S) {
    if (TAdvTreeNode* last = GetLastNode()) return LinkNew(last, TPlace::After, AData, S);
    return LinkNew(nullptr, TPlace::Under, AData, S);
}

TAdvTreeNode* TAdvTreeNodes::AddFirst(void* AData, const std::string& S) {
    if (firstNode_) return LinkNew(firstNode_, TPlace::Before, AData, S);
    return LinkNew(nullptr, TPlace::Under, AData, S);
}

TAdvTreeNode* TAdvTreeNodes::InsertObject(TAdvTreeNode* Sibling, const std::string& S, void* AData) {
    if (Sibling) return LinkNew(Sibling, TPlace::Before, AData, S);
    // Without a sibling an insert works only in an empty forest; otherwise nothing is added and
    // the caller gets null.
    if (firstNode_) return nullptr;
    return LinkNew(nullptr, TPlace::Under, AData, S);
}

void TAdvTreeNodes::Unlink(TAdvTreeNode& Node) {
    TAdvTreeNode* prev = Node.prevSibling_;
    TAdvTreeNode* next = Node.nextSibling_;
    if (prev) prev->nextSibling_ = next;
    if (next) next->prevSibling_ = prev;
    // A node with no previous sibling heads its chain, so the head pointer moves to the next one,
    // or to null if the node was alone.
    if (!prev) {
        if (Node.parent_)
            Node.parent_->firstChild_ = next;
        else if (firstNode_ == &Node)
            firstNode_ = next;
    }
    // parent_ is left set because Delete still needs it to choose the owning vector.
    Node.prevSibling_ = Node.nextSibling_ = nullptr;
}

void TAdvTreeNodes::Delete(TAdvTreeNode* Node) {
    if (!Node || Node->deleting_ || Node->owner_ != this) return;
    // The handler runs while the node is still linked and readable. It is called for this node
    // only; descendants are freed with it, without a call.
    if (OnDeletion) OnDeletion(*Node);
    Node->deleting_ = true;
    Unlink(*Node);
    auto& owning = Node->parent_ ? Node->parent_->children_ : roots_;
    const auto it = std::find_if(owning.begin(), owning.end(), [Node](const auto& p) { return p.get() == Node; });
    if (it != owning.end()) {
        // Taking the pointer out before the erase means the subtree is destroyed only once the
        // vector is consistent again.
        std::unique_ptr<TAdvTreeNode> doomed = std::move(*it);
        owning.erase(it);
        doomed.reset();
    }
    if (!reading_) Changed();
}

void TAdvTreeNodes::Clear() {
    while (!roots_.empty()) Delete(roots_.back().get());
}

TAdvTreeNode* TAdvTreeNodes::GetLastNode() const {
    TAdvTreeNode* n = firstNode_;
    while (n && n->nextSibling_) n = n->nextSibling_;
    return n;
}

void TAdvTreeNodes::Changed() {
    if (OnChange) OnChange(*this);
}

void TAdvTreeNodes::Assign(const TPersistent& Source) {
    const auto* src = dynamic_cast<const TAdvTreeNodes*>(&Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Reloading from itself would replace the nodes and drop their data pointers, which are not
    // streamed.
    if (src == this) return;
    TMemoryStream stream;
    src->WriteData(stream);
    stream.SetPosition(0);
    ReadData(stream);
}

void TAdvTreeNodes::WriteData(TStream& Stream) const {
    int32_t roots = 0;
    // Walks the links rather than roots_, so the count matches the nodes written next in sibling
    // order. An empty forest writes just a zero.
    for (const TAdvTreeNode* n = firstNode_; n; n = n->nextSibling_) ++roots;
    Stream.WriteI32(roots);
    for (const TAdvTreeNode* n = firstNode_; n; n = n->nextSibling_) WriteNode(Stream, *n);
}

void TAdvTreeNodes::ReadNode(TStream& Stream, TAdvTreeNode& Node, int Depth) {
    // Top nodes start at depth 1; the limit bounds the recursion a stream can cause.
    if (Depth > kMaxStreamDepth) InvalidData();
    const int32_t size = Stream.ReadI32();
    Stream.ReadBytes(kReservedBytes);
    const int32_t children = Stream.ReadI32();
    const uint8_t type = Stream.ReadU8();
    if (type > ntRadioButton) InvalidData();
    const bool checked = ReadFlag(Stream);
    const int32_t tag = Stream.ReadI32();
    const bool expanded = ReadFlag(Stream);
    std::array<int, kStringCount> lengths{};
    int32_t total = kRecordFixedSize;
    for (int& len : lengths) {
        len = Stream.ReadU8();
        total += len;
    }
    if (size != total) InvalidData();
    std::array<std::string, kStringCount> strings;
    for (std::size_t i = 0; i < kStringCount; ++i) {
        const std::string bytes = Stream.ReadBytes(2 * static_cast<int64_t>(lengths[i]));
        std::u16string units(static_cast<std::size_t>(lengths[i]), u'\0');
        // Low byte first: AC 20 becomes 0x20AC. Going through unsigned char stops a byte above 7F
        // from sign-extending and spoiling the other half.
        for (std::size_t k = 0; k < units.size(); ++k)
            units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                             (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
        strings[i] = Utf16ToUtf8(units);
    }
    Node.SetText(std::move(strings[0]));
    Node.SetHint(std::move(strings[1]));
    Node.SetURL(std::move(strings[2]));
    Node.SetImageURL(std::move(strings[3]));
    Node.SetImageCollapsedURL(std::move(strings[4]));
    Node.SetNodeType(static_cast<TNodeType>(type));
    Node.SetChecked(checked);
    Node.SetTag(tag);
    Node.SetIsExpanded(expanded);
    // Checked only after the strings are consumed, so the count is measured against bytes that can
    // really hold children.
    const int count = CheckedCount(children, Stream);
    for (int i = 0; i < count; ++i) ReadNode(Stream, *Node.AddChild(""), Depth + 1);
}

void TAdvTreeNodes::ReadData(TStream& Stream) {
    // Read into a forest of our own first, so a bad stream leaves this one
    // as it was.
    TAdvTreeNodes fresh(owner_);
    fresh.reading_ = true;
    // Silences the Changed calls that Clear would make below. A failed load must reset it, or
    // later edits would go unannounced.
    reading_ = true;
    try {
        const int count = CheckedCount(Stream.ReadI32(), Stream);
        for (int i = 0; i < count; ++i) fresh.ReadNode(Stream, *fresh.Add(""), 1);
    } catch (...) {
        reading_ = false;
        throw;
    }
    Clear();
    roots_ = std::move(fresh.roots_);
    firstNode_ = std::exchange(fresh.firstNode_, nullptr);
    // The nodes were created for the local forest; without the new owner, Delete would refuse them
    // and AddChild would reach a destroyed object.
    ForEachNode(firstNode_, [this](TAdvTreeNode& n) { n.owner_ = this; });
    reading_ = false;
    Changed();
}

bool TAdvTreeNodes::StoresData(const TAdvTreeNodes* Ancestor) const {
    if (!Ancestor) return Count() > 0;
    if (Count() != Ancestor->Count()) return true;
    // Only top-level nodes are compared, by text and data pointer; the counts are already known to
    // be equal here.
    for (int i = 0; i < Count(); ++i) {
        const TAdvTreeNode* a = Item(i);
        const TAdvTreeNode* b = Ancestor->Item(i);
        if (a->Text() != b->Text() || a->Data() != b->Data()) return true;
    }
    return false;
}

}  // namespace qor
