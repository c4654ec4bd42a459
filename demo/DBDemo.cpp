/*
 * Holds the data folder, the connection string, the wait for the databases, the decoding of cell
 * text and the navigator settings that database pages use. A page calls ConnectDemoDatabase, which
 * waits on the shared future, running a deferred preparation if one is set, and then builds the
 * string from folder and file name. Folder and future belong to the whole process, each behind its
 * own mutex.
 */
#include "demo/DBDemo.h"

#include <mutex>

#include "demo/GridDemo.h"

namespace qor {

namespace {

std::mutex gFolderMutex;
std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

std::mutex gReadyMutex;
std::shared_future<void>& Ready() {
    static std::shared_future<void> ready;
    return ready;
}

}  // namespace

std::string DemoDataFolder() {
    {
        std::lock_guard lock(gFolderMutex);
        std::string folder = FolderOverride();
        if (!folder.empty()) {
            // Works on a copy, so the stored folder keeps the form it was given in: "data" is
            // returned as "data/".
            if (folder.back() != '/') folder += '/';
            return folder;
        }
    }
    return DemoAppPath();
}

void SetDemoDataFolder(std::string folder) {
    std::lock_guard lock(gFolderMutex);
    FolderOverride() = std::move(folder);
}

std::string DemoConnectionString(std::string_view fileName) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Persist Security Info=True;Data Source= " +
           DemoDataFolder() + std::string(fileName);
}

void SetDemoDatabasesReady(std::shared_future<void> ready) {
    std::lock_guard lock(gReadyMutex);
    Ready() = std::move(ready);
}

void SetDemoDatabasesPreparation(std::function<void()> prepare) {
    // Deferred means that nothing runs until the first get(). That caller's thread then does the
    // work, while others that hold the same future wait for its result.
    SetDemoDatabasesReady(std::async(std::launch::deferred, [prepare = std::move(prepare)] {
                              try {
                                  prepare();
                              } catch (...) {
                                  // Pages that already wait on this one get its error.
                                  SetDemoDatabasesPreparation(prepare);
                                  throw;
                              }
                          }).share());
}

void ConnectDemoDatabase(TADOConnection& Connection, std::string_view fileName) {
    std::shared_future<void> ready;
    {
        std::lock_guard lock(gReadyMutex);
        ready = Ready();
    }
    // Must run after gReadyMutex is released: a deferred preparation runs inside get(), and on
    // failure it calls SetDemoDatabasesReady, which locks that mutex again. The local copy keeps
    // the state alive while Ready() is replaced. With no future set there is nothing to wait for.
    if (ready.valid()) ready.get();
    Connection.SetConnectionString(DemoConnectionString(fileName));
}

std::string CellTextToPlain(std::string_view cellHTML) {
    if (cellHTML == "&nbsp;") return {};
    struct TReference {
        std::string_view Text, Plain;
    };
    static constexpr TReference kReferences[] = {{"<BR>", " "},  {"&lt;", "<"},   {"&gt;", ">"}, {"&quot;", "\""},
                                                 {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
    std::string out;
    out.reserve(cellHTML.size());
    // One pass that never looks at its own output again, so "&amp;lt;" becomes "&lt;" and not "<".
    // Near the end substr returns fewer characters, which then match no longer reference.
    for (std::size_t i = 0; i < cellHTML.size();) {
        bool replaced = false;
        for (const TReference& r : kReferences) {
            if (cellHTML.substr(i, r.Text.size()) == r.Text) {
                out += r.Plain;
                i += r.Text.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += cellHTML[i++];
    }
    return out;
}

void ApplyDemoNavigatorSettings(TIWDBNavigator& Navigator) {
    Navigator.SetVisibleButtons(kAllNavButtons);
    Navigator.SetOrientation(orHorizontal);
    Navigator.SetImageWidth(21);
    Navigator.SetImageHeight(21);
    Navigator.Confirmations().SetText(nbDelete, kConfirmDelete);
    Navigator.Confirmations().SetText(nbPost, kConfirmPost);
    Navigator.Confirmations().SetText(nbCancel, kConfirmCancel);
}

}  // namespace qor
