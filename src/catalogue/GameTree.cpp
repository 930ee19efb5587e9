/*
 * Keeps the side bar's tree as linked rows in one array of slots, with freed slots reused through
 * free_. Load builds the fixed rows and the top level, Expand fills deeper levels through
 * FillLevel and AddLevel, and NewRow, Unlink and Retire do the linking and freeing underneath.
 * Public calls go through Valid or Get, so a stale id gives an empty answer or does nothing.
 * Changes to the structure or to what is expanded mark the display list as stale, and VisibleCount
 * rebuilds it on the next question.
 */
#include "catalogue/GameTree.h"

#include "catalogue/Catalogue.h"

namespace xyf {

namespace {

// Looks past text and comments, as AddLevel does, so a folder holding only those is not offered
// for expanding and then found empty.
bool HasElementChild(pugi::xml_node node) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return true;
    return false;
}

}  // namespace

void GameTree::Load(pugi::xml_node recentList, pugi::xml_node myGames, pugi::xml_node catalogueRoot) {
    Clear();
    const std::uint32_t r = NewRow(kNone, kNone);
    rows_[r].fixedCaption = kRecentGamesCaption;
    const std::uint32_t m = NewRow(kNone, kNone);
    rows_[m].fixedCaption = kMyGamesCaption;
    recent_ = Id(r);
    mine_ = Id(m);
    // The fixed rows get their list nodes here, which HasChildNodes and Expand below read.
    RebindLists(recentList, myGames);
    for (RowId fixed : {recent_, mine_})
        if (HasChildNodes(fixed)) Expand(fixed);
    if (catalogueRoot) AddLevel(kNone, catalogueRoot, false);
}

void GameTree::Clear() {
    for (Row& row : rows_) {
        // A free slot already moved on when it was retired, so only live rows advance. A live slot
        // at generation 3 is left at 4, and an id holding 3 no longer matches.
        const std::uint32_t gen = row.live ? row.gen + 1 : row.gen;
        row = Row{};
        row.gen = gen;
    }
    free_.clear();
    // Pushed from the highest down, so slot 0 ends on top and NewRow hands slots out in ascending
    // order.
    for (std::uint32_t s = static_cast<std::uint32_t>(rows_.size()); s-- > 0;) free_.push_back(s);
    liveCount_ = 0;
    firstTop_ = lastTop_ = kNone;
    recent_ = mine_ = RowId{};
    selected_.clear();
    MarkChanged();
}

void GameTree::RebindLists(pugi::xml_node recentList, pugi::xml_node myGames) {
    const RowId fixed[] = {recent_, mine_};
    const pugi::xml_node lists[] = {recentList, myGames};
    for (int i = 0; i < 2; ++i) {
        if (!Valid(fixed[i])) continue;
        Row& row = rows_[fixed[i].slot];
        // Frees slots without resizing rows_, so the reference above stays good. With no children
        // left, the next Expand fills the level from the new list.
        DeleteChildren(fixed[i].slot);
        row.node = lists[i];
        row.expanded = false;
        row.icon = kIconFolder;
    }
    MarkChanged();
}

bool GameTree::Valid(RowId id) const {
    return id.slot < rows_.size() && rows_[id.slot].live && rows_[id.slot].gen == id.gen;
}

RowId GameTree::Parent(RowId id) const {
    const Row* r = Get(id);
    return r ? Id(r->parent) : RowId{};
}

RowId GameTree::FirstChild(RowId id) const {
    const Row* r = Get(id);
    return r ? Id(r->first) : RowId{};
}

RowId GameTree::NextSibling(RowId id) const {
    const Row* r = Get(id);
    return r ? Id(r->next) : RowId{};
}

RowId GameTree::NextInTreeOrder(RowId id) const {
    const Row* r = Get(id);
    if (!r) return {};
    if (r->first != kNone) return Id(r->first);
    // Without children, climb until a row has a next sibling: after the last child of A comes the
    // row after A. Past the very last row the climb runs out at kNone.
    for (std::uint32_t s = id.slot; s != kNone; s = rows_[s].parent)
        if (rows_[s].next != kNone) return Id(rows_[s].next);
    return {};
}

std::size_t GameTree::ChildCount(RowId id) const {
    std::size_t n = 0;
    for (RowId c = FirstChild(id); Valid(c); c = NextSibling(c)) ++n;
    return n;
}

pugi::xml_node GameTree::Node(RowId id) const {
    const Row* r = Get(id);
    return r ? r->node : pugi::xml_node();
}

std::string_view GameTree::Caption(RowId id) const {
    const Row* r = Get(id);
    if (!r) return {};
    if (r->fixedCaption) return r->fixedCaption;
    // A missing attribute gives the untitled caption, while an empty one stays empty. The view
    // points into the XML document, so it must not outlive that attribute's value.
    pugi::xml_attribute cap = r->node.attribute("caption");
    return cap ? std::string_view(cap.value()) : std::string_view(kUntitledCaption);
}

int GameTree::Icon(RowId id) const {
    const Row* r = Get(id);
    return r ? r->icon : -1;
}

int GameTree::Depth(RowId id) const {
    const Row* r = Get(id);
    return r ? static_cast<int>(r->depth) : -1;
}

bool GameTree::Expanded(RowId id) const {
    const Row* r = Get(id);
    return r && r->expanded;
}

bool GameTree::IsListEntry(RowId id) const {
    const Row* r = Get(id);
    return r && r->listEntry;
}

bool GameTree::HasChildNodes(RowId id) const { return HasElementChild(Node(id)); }

// Takes a free slot or grows rows_, then links the row ahead of `before`, or as the last child
// when that is kNone. Growing can move the array, so a Row reference held across this call may
// dangle.
std::uint32_t GameTree::NewRow(std::uint32_t parent, std::uint32_t before) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(rows_.size());
        rows_.emplace_back();
    }
    Row& row = rows_[slot];
    // The generation outlives the reset; starting again at 0 could make ids of the slot's earlier
    // rows match once more.
    const std::uint32_t gen = row.gen;
    row = Row{};
    row.gen = gen;
    row.live = true;
    row.parent = parent;
    row.depth = parent == kNone ? 0 : rows_[parent].depth + 1;
    std::uint32_t& first = parent == kNone ? firstTop_ : rows_[parent].first;
    std::uint32_t& last = parent == kNone ? lastTop_ : rows_[parent].last;
    if (before == kNone) {
        row.prev = last;
        if (last != kNone) rows_[last].next = slot;
        last = slot;
        if (first == kNone) first = slot;
    } else {
        row.next = before;
        row.prev = rows_[before].prev;
        if (row.prev != kNone) rows_[row.prev].next = slot;
        rows_[before].prev = slot;
        if (first == before) first = slot;
    }
    ++liveCount_;
    MarkChanged();
    return slot;
}

void GameTree::AddLevel(std::uint32_t parent, pugi::xml_node node, bool listEntries) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const std::uint32_t slot = NewRow(parent, kNone);
        Row& row = rows_[slot];
        row.node = c;
        row.icon = static_cast<std::uint8_t>(IsFolder(c) ? kIconFolder : kIconGame);
        row.listEntry = listEntries;
    }
}

// Appends without looking at rows already there, so a second call on a filled level would add its
// children twice. Callers check that the level is empty first.
bool GameTree::FillLevel(RowId id) {
    if (!Valid(id)) return false;
    const bool lists = id == recent_ || id == mine_;
    AddLevel(id.slot, rows_[id.slot].node, lists);
    return true;
}

bool GameTree::Expand(RowId id) {
    if (!Valid(id)) return false;
    if (rows_[id.slot].first == kNone) FillLevel(id);
    // Taken only after FillLevel, which may have moved rows_.
    Row& row = rows_[id.slot];
    if (row.first == kNone) return false;
    row.icon = kIconOpenFolder;
    if (!row.expanded) {
        row.expanded = true;
        MarkChanged();
    }
    return true;
}

void GameTree::Collapse(RowId id) {
    if (!Valid(id)) return;
    Row& row = rows_[id.slot];
    if (row.icon == kIconOpenFolder) row.icon = kIconFolder;
    if (row.expanded) {
        row.expanded = false;
        MarkChanged();
    }
}

GameTree::PressAction GameTree::Press(RowId id, Button button, bool doubleClick) {
    ClearSelection();
    if (!Valid(id) || !rows_[id.slot].node) return PressAction::kNone;
    // The icon serves as the state here: open folders collapse, closed ones expand. Expand and
    // Collapse must therefore keep icon and expanded in step.
    switch (rows_[id.slot].icon) {
    case kIconGame:
        if (button == Button::kRight) {
            Select(id);
            return PressAction::kOpenMenu;
        }
        return button == Button::kLeft && doubleClick ? PressAction::kLaunch : PressAction::kNone;
    case kIconOpenFolder:
        Collapse(id);
        return PressAction::kNone;
    default:
        if (HasChildNodes(id)) Expand(id);
        return PressAction::kNone;
    }
}

// Joins the two neighbours, or moves the parent's first or last when the row stood at an end. The
// row's own links and its children are left as they were.
void GameTree::Unlink(std::uint32_t slot) {
    Row& row = rows_[slot];
    std::uint32_t& first = row.parent == kNone ? firstTop_ : rows_[row.parent].first;
    std::uint32_t& last = row.parent == kNone ? lastTop_ : rows_[row.parent].last;
    if (row.prev != kNone) rows_[row.prev].next = row.next; else first = row.next;
    if (row.next != kNone) rows_[row.next].prev = row.prev; else last = row.prev;
}

void GameTree::Retire(std::uint32_t slot) {
    Row& row = rows_[slot];
    // Must happen before the reset wipes the flag, or selected_ would keep a slot that a later row
    // may take over.
    if (row.selected) std::erase(selected_, slot);
    const std::uint32_t gen = row.gen + 1;
    row = Row{};
    row.gen = gen;
    free_.push_back(slot);
    --liveCount_;
}

void GameTree::DeleteChildren(std::uint32_t slot) {
    // Walk the subtree without recursion: descend to a leaf, retire it, climb back.
    std::uint32_t s = rows_[slot].first;
    while (s != kNone) {
        while (rows_[s].first != kNone) s = rows_[s].first;
        // Both links are read before Retire wipes them. With A holding A1 and followed by B, the
        // order is A1, A, B: A1 has no sibling, so the walk returns to A, now a leaf because
        // Unlink cleared its first.
        const std::uint32_t parent = rows_[s].parent;
        const std::uint32_t next = rows_[s].next;
        Unlink(s);
        Retire(s);
        if (next != kNone) s = next;
        else s = parent == slot ? kNone : parent;
    }
    MarkChanged();
}

void GameTree::DeleteRow(RowId id) {
    if (!Valid(id)) return;
    // Children go first; once the parent is retired, nothing would lead to them and they would
    // stay live.
    DeleteChildren(id.slot);
    if (id == recent_) recent_ = {};
    if (id == mine_) mine_ = {};
    Unlink(id.slot);
    Retire(id.slot);
    MarkChanged();
}

RowId GameTree::AppendMyGame(pugi::xml_node entry) {
    if (!Valid(mine_) || !entry) return {};
    const std::uint32_t slot = NewRow(mine_.slot, kNone);
    rows_[slot].node = entry;
    rows_[slot].icon = kIconGame;
    rows_[slot].listEntry = true;
    return Id(slot);
}

void GameTree::ReloadRecentList() {
    if (!Valid(recent_)) return;
    const bool wasExpanded = rows_[recent_.slot].expanded;
    Collapse(recent_);
    DeleteChildren(recent_.slot);
    FillLevel(recent_);
    // If the list has become empty, Expand fails and the row keeps the closed icon that Collapse
    // gave it.
    if (wasExpanded) Expand(recent_);
}

void GameTree::RemoveListEntryRows(pugi::xml_node entry) {
    for (RowId list : {recent_, mine_}) {
        RowId c = FirstChild(list);
        while (Valid(c)) {
            // Fetched first, because DeleteRow makes c invalid and its sibling could no longer be
            // found.
            const RowId next = NextSibling(c);
            if (Node(c) == entry) DeleteRow(c);
            c = next;
        }
    }
}

void GameTree::ClearSelection() {
    for (std::uint32_t s : selected_) rows_[s].selected = false;
    selected_.clear();
}

void GameTree::Select(RowId id) {
    if (!Valid(id) || rows_[id.slot].selected) return;
    rows_[id.slot].selected = true;
    // Flag and list change together: the flag keeps duplicates out, the list lets ClearSelection
    // touch just the selected rows.
    selected_.push_back(id.slot);
}

bool GameTree::Selected(RowId id) const {
    const Row* r = Get(id);
    return r && r->selected;
}

std::vector<RowId> GameTree::Selection() const {
    std::vector<RowId> out;
    out.reserve(selected_.size());
    for (std::uint32_t s : selected_) out.push_back(Id(s));
    return out;
}

void GameTree::RebuildVisible() const {
    visible_.clear();
    std::uint32_t s = firstTop_;
    while (s != kNone) {
        visible_.push_back(s);
        const Row& row = rows_[s];
        // A collapsed row may still have filled children; they are passed over, not deleted.
        if (row.expanded && row.first != kNone) {
            s = row.first;
            continue;
        }
        while (s != kNone && rows_[s].next == kNone) s = rows_[s].parent;
        if (s != kNone) s = rows_[s].next;
    }
    visibleDirty_ = false;
}

std::size_t GameTree::VisibleCount() const {
    if (visibleDirty_) RebuildVisible();
    return visible_.size();
}

RowId GameTree::VisibleId(std::size_t index) const {
    // VisibleCount runs before visible_ is read and rebuilds a stale list, so the slot found here
    // belongs to a live row.
    return index < VisibleCount() ? Id(visible_[index]) : RowId{};
}

VisibleRow GameTree::VisibleAt(std::size_t index) const {
    const RowId id = VisibleId(index);
    const Row* r = Get(id);
    if (!r) return {};
    return VisibleRow{id, static_cast<int>(r->depth), r->icon, Caption(id), r->selected};
}

std::size_t GameTree::VisibleIndexOf(RowId id) const {
    const std::size_t n = VisibleCount();
    if (!Valid(id)) return n;
    // Comparing slots is enough, since Valid has already matched the generation.
    for (std::size_t i = 0; i < n; ++i)
        if (visible_[i] == id.slot) return i;
    return n;
}

}  // namespace xyf
