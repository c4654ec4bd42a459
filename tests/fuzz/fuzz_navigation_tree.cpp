// The tree's stored "Data" stream and its posted state, fed with any bytes:
// a stream is read or refused with EReadError, a refused one leaves the
// tree as it was, and a read one writes back to a stream that reads to the
// same tree; a posted state is applied or refused with EConvertError, and
// the selection always names a node of the tree.
//
// Input: a first byte whose low bit picks the stream (0) or the posted
// state (1), then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/navigation/TreeView.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

namespace {

std::string Written(const qor::TAdvTreeNodes& nodes) {
    qor::TMemoryStream s;
    nodes.WriteData(s);
    return std::string(s.Bytes());
}

void Fill(qor::TAdvTreeNodes& nodes) {
    qor::TAdvTreeNode* a = nodes.Add("A");
    a->AddChild("A1")->SetNodeType(qor::ntCheckbox);
    a->AddChild("A2")->SetNodeType(qor::ntRadioButton);
    nodes.Add("B");
}

void FuzzStream(const std::string& bytes) {
    qor::TAdvTreeNodes nodes;
    Fill(nodes);
    const std::string before = Written(nodes);
    qor::TMemoryStream in;
    in.WriteBytes(bytes);
    in.SetPosition(0);
    try {
        nodes.ReadData(in);
    } catch (const qor::EReadError&) {
        if (Written(nodes) != before || nodes.Reading()) std::abort();
        return;
    }
    const std::string once = Written(nodes);
    qor::TMemoryStream again;
    again.WriteBytes(once);
    again.SetPosition(0);
    qor::TAdvTreeNodes copy;
    copy.ReadData(again);
    if (Written(copy) != once) std::abort();
}

void FuzzState(const std::string& state) {
    qor::TQorAdvTreeView view;
    Fill(view.Items());
    try {
        view.SetValue(state);
    } catch (const qor::EConvertError&) {
    }
    for (qor::TAdvTreeNode* n : {view.SelectedNode(), view.CheckedNode()})
        if (n && view.NodeNumber(n) < 0) std::abort();
    (void)view.TreeMarkup();
    (void)view.StateText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        FuzzState(rest);
    else
        FuzzStream(rest);
    return 0;
}
