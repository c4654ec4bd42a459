#pragma once
// The node model of the tree view: a forest of nodes linked by first-child,
// next-sibling, previous-sibling and parent links, and its binary "Data"
// stream.
//
// Ownership: the collection owns its root nodes, a node owns its children
// (both in the order they were added; the links give the order shown).
// Deleting a node unlinks it and frees its subtree; destroying the
// collection frees everything without relinking.
//
// Stream: Int32 root count, then each node's record followed at once by its
// descendants (depth first):
//   Int32 size (32 + the five string lengths), 16 reserved zero bytes,
//   Int32 child count, UInt8 node type, UInt8 checked, Int32 tag (packed),
//   UInt8 expanded, five UInt8 string lengths (Text, Hint, URL, ImageURL,
//   ImageCollapsedURL), then the strings as UTF-16LE code units.
// The bytes may come from anywhere: every count and length is checked
// against the bytes that remain, and a bad stream changes nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"

namespace qor {

class TStream;
class TAdvTreeNodes;
class TIWComponent;

// A plain pointer list whose read access names the list in its error.
template <typename T>
class TDbgList : public TList<T> {
public:
    // Clears the list, then adds every item of ListA in order.
    void AssignList(const TList<T>& ListA) {
        this->Clear();
        for (T* item : ListA) this->Add(item);
    }
    // Raises EListError "Index out of bounds in list read access" at or
    // beyond the count (and below 0).
    T* Items(int index) const {
        if (index < 0 || index >= this->Count()) throw EListError("Index out of bounds in list read access");
        return TList<T>::Items(index);
    }
    T* operator[](int index) const { return Items(index); }
};

enum TNodeType { ntText, ntCheckbox, ntRadioButton };

class TAdvTreeNode : public TPersistent {
public:
    explicit TAdvTreeNode(TAdvTreeNodes* AOwner);
    ~TAdvTreeNode() override;
    std::string ClassName() const override { return "TAdvTreeNode"; }

    TAdvTreeNodes* Owner() const { return owner_; }

    const std::string& Text() const { return text_; }
    void SetText(std::string v);
    // An application object; not owned.
    void* Data() const { return data_; }
    void SetData(void* v);
    bool ShowText() const { return showText_; }
    void SetShowText(bool v) { showText_ = v; }
    TNodeType NodeType() const { return nodeType_; }
    void SetNodeType(TNodeType v) { nodeType_ = v; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }
    const std::string& URL() const { return url_; }
    void SetURL(std::string v) { url_ = std::move(v); }
    const std::string& ImageURL() const { return imageURL_; }
    void SetImageURL(std::string v) { imageURL_ = std::move(v); }
    const std::string& ImageCollapsedURL() const { return imageCollapsedURL_; }
    void SetImageCollapsedURL(std::string v) { imageCollapsedURL_ = std::move(v); }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string v) { hint_ = std::move(v); }
    bool IsExpanded() const { return isExpanded_; }
    void SetIsExpanded(bool v) { isExpanded_ = v; }
    // Kept for the application; neither streamed, assigned nor shown.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }

    // Number of children.
    int Count() const;
    // Number of previous siblings.
    int Index() const;
    // Number of ancestors.
    int Level() const;
    TAdvTreeNode* Parent() const { return parent_; }
    bool HasChildren() const { return firstChild_ != nullptr; }
    bool Deleting() const { return deleting_; }

    TAdvTreeNode* AddChild(const std::string& S) { return AddChild(nullptr, S); }
    TAdvTreeNode* AddChild(void* AData, const std::string& S);
    TAdvTreeNode* AddFirstChild(const std::string& S) { return AddFirstChild(nullptr, S); }
    TAdvTreeNode* AddFirstChild(void* AData, const std::string& S);

    TAdvTreeNode* getFirstChild() const { return firstChild_; }
    TAdvTreeNode* GetLastChild() const;
    TAdvTreeNode* getNextSibling() const { return nextSibling_; }
    TAdvTreeNode* getPrevSibling() const { return prevSibling_; }
    // Value's next or previous sibling; nullptr for nullptr.
    TAdvTreeNode* GetNextChild(const TAdvTreeNode* Value) const { return Value ? Value->nextSibling_ : nullptr; }
    TAdvTreeNode* GetPrevChild(const TAdvTreeNode* Value) const { return Value ? Value->prevSibling_ : nullptr; }
    // The child at Index, counted from the first (0 or less gives the
    // first); raises EListError "Invalid index" beyond the last child or
    // when there is none.
    TAdvTreeNode* Item(int Index) const;
    int IndexOf(const TAdvTreeNode* Value) const;
    // True when Value is nullptr, the parent or an ancestor.
    bool HasAsParent(const TAdvTreeNode* Value) const;
    bool IsFirstNode() const;
    bool IsFirstChild() const;

    // From another node (unless this one is being deleted): the settings,
    // not the image index, not the children.
    void Assign(const TPersistent& Source) override;

    // Unlinks the node and frees it with its subtree, unless it is already
    // being deleted. The node must not be used afterwards.
    void Delete();
    // Deletes the children, last first.
    void DeleteChildren();

private:
    friend class TAdvTreeNodes;

    TAdvTreeNodes* owner_;
    std::string text_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    bool deleting_ = false;
    bool isExpanded_ = true;
    TAdvTreeNode* firstChild_ = nullptr;
    TAdvTreeNode* nextSibling_ = nullptr;
    TAdvTreeNode* prevSibling_ = nullptr;
    TAdvTreeNode* parent_ = nullptr;
    bool showText_ = true;
    std::string imageCollapsedURL_;
    std::string imageURL_;
    TNodeType nodeType_ = ntText;
    std::string url_;
    bool checked_ = false;
    int tag_ = 0;
    std::string hint_;
    // The children this node owns, in the order they were added.
    std::vector<std::unique_ptr<TAdvTreeNode>> children_;
};

class TAdvTreeNodes : public TPersistent {
public:
    // The longest string a node record holds, in UTF-16 code units; longer
    // strings are stored cut.
    static constexpr int kMaxStreamedChars = 255;
    // Fixed part of a node record after its size field.
    static constexpr int kRecordFixedSize = 32;
    // Nesting deeper than this in a stream is refused rather than followed.
    static constexpr int kMaxStreamDepth = 256;

    explicit TAdvTreeNodes(TIWComponent* AOwner = nullptr);
    ~TAdvTreeNodes() override;
    TAdvTreeNodes(const TAdvTreeNodes&) = delete;
    TAdvTreeNodes& operator=(const TAdvTreeNodes&) = delete;
    std::string ClassName() const override { return "TAdvTreeNodes"; }

    // Number of root nodes.
    int Count() const { return static_cast<int>(roots_.size()); }
    // The root at Index in the order the roots were added; raises EListError
    // "Index out of bounds in list read access" outside.
    TAdvTreeNode* Item(int Index) const;
    TIWComponent* Owner() const { return owner_; }
    bool Reading() const { return reading_; }

    TAdvTreeNode* Add(const std::string& S) { return Add(nullptr, S); }
    TAdvTreeNode* Add(void* AData, const std::string& S);
    TAdvTreeNode* AddFirst(const std::string& S) { return AddFirst(nullptr, S); }
    TAdvTreeNode* AddFirst(void* AData, const std::string& S);
    // A new node before Sibling in Sibling's parent; with no Sibling a root
    // only when the forest is empty (else nullptr and nothing changes).
    TAdvTreeNode* Insert(TAdvTreeNode* Sibling, const std::string& S) { return InsertObject(Sibling, S, nullptr); }
    TAdvTreeNode* InsertObject(TAdvTreeNode* Sibling, const std::string& S, void* AData);
    void Delete(TAdvTreeNode* Node);
    // Deletes the roots, last added first.
    void Clear();

    TAdvTreeNode* GetFirstNode() const { return firstNode_; }
    TAdvTreeNode* GetLastNode() const;

    // Fires OnChange.
    void Changed();
    // From another collection: the whole forest through the stream format
    // (so long strings are cut as a stored tree cuts them).
    void Assign(const TPersistent& Source) override;

    // The "Data" stream. ReadData raises EReadError "Stream read error"
    // for a stream that ends early and EReadError "Invalid tree data" for
    // counts, lengths or values that do not fit; either way the forest is
    // left as it was.
    void WriteData(TStream& Stream) const;
    void ReadData(TStream& Stream);
    // Whether a form would store "Data": without an ancestor when there is a
    // root; with one when the root counts differ or some root at the same
    // position differs in Text or Data.
    bool StoresData(const TAdvTreeNodes* Ancestor) const;

    // Structural changes (add, insert, delete, clear, read).
    std::function<void(TAdvTreeNodes&)> OnChange;
    // Called with a node about to be deleted, before its subtree goes, so
    // holders of references into it can let go.
    std::function<void(TAdvTreeNode&)> OnDeletion;

private:
    friend class TAdvTreeNode;
    enum class TPlace { Before, After, Under };
    // Links a new node (see the class comment) and sets its text and data.
    TAdvTreeNode* LinkNew(TAdvTreeNode* Relative, TPlace Place, void* AData, const std::string& S);
    void Unlink(TAdvTreeNode& Node);
    void ReadNode(TStream& Stream, TAdvTreeNode& Node, int Depth);

    TIWComponent* owner_;
    TAdvTreeNode* firstNode_ = nullptr;
    // The roots, in the order they were added; owned.
    std::vector<std::unique_ptr<TAdvTreeNode>> roots_;
    bool deleting_ = false;
    bool reading_ = false;
};

}  // namespace qor
