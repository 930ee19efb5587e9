#pragma once
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace xyf {

// A row of the game tree, addressed by slot and generation. A deleted row's slot gets a new
// generation, and a rebuild retires every slot, so an old id is simply no longer Valid.
struct RowId {
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t gen = 0;
    bool operator==(const RowId&) const = default;
};

inline constexpr const char* kRecentGamesCaption = "最近玩过的游戏";
inline constexpr const char* kMyGamesCaption = "我的游戏";

// One row as painted: what the widget needs for the row at a display index.
struct VisibleRow {
    RowId id;
    int depth = 0;
    int icon = 0;
    std::string_view caption;
    bool selected = false;
};

// The side bar's game tree without widgets: two fixed rows bound to the recently played and
// my games lists, then the catalogue's top level. Levels are filled when a folder first
// expands; captions are read from the XML nodes on demand, never copied.
class GameTree {
public:
    static constexpr int kIconFolder = 0;
    static constexpr int kIconOpenFolder = 1;
    static constexpr int kIconGame = 2;

    // Empties the tree and builds it: the two fixed rows (each expanded when its list has
    // entries) and the catalogue root's children. A null catalogue root gives only the two.
    void Load(pugi::xml_node recentList, pugi::xml_node myGames, pugi::xml_node catalogueRoot);
    // Retires every row; every id handed out before is invalid afterwards.
    void Clear();
    // A profile switch: the fixed rows refer to the new lists, lose their children and show
    // the collapsed icon.
    void RebindLists(pugi::xml_node recentList, pugi::xml_node myGames);

    bool Valid(RowId id) const;
    RowId RecentRow() const { return recent_; }
    RowId MyGamesRow() const { return mine_; }
    RowId FirstTopLevel() const { return Id(firstTop_); }
    RowId Parent(RowId id) const;
    RowId FirstChild(RowId id) const;
    RowId NextSibling(RowId id) const;
    // The next row in tree order (a row, its children, its next sibling), or an invalid id.
    RowId NextInTreeOrder(RowId id) const;
    std::size_t ChildCount(RowId id) const;
    std::size_t RowCount() const { return liveCount_; }

    // Null for invalid ids.
    pugi::xml_node Node(RowId id) const;
    std::string_view Caption(RowId id) const;
    int Icon(RowId id) const;
    int Depth(RowId id) const;
    bool Expanded(RowId id) const;
    bool IsGame(RowId id) const { return Icon(id) == kIconGame; }
    // A row that shows an entry of one of the two lists (its node belongs to the profile).
    bool IsListEntry(RowId id) const;
    // Whether the row's XML node has element children (what "can expand" means).
    bool HasChildNodes(RowId id) const;

    // Adds one row per element child of the row's node (of the catalogue root for the top
    // level), with icon 0 for folders and 2 for games. Returns false for an invalid id.
    bool FillLevel(RowId id);
    // Fills the level when it has no rows yet; false (and nothing changes) when it stays empty.
    bool Expand(RowId id);
    void Collapse(RowId id);
    // A press on a row (the selection is cleared first). Any button on a folder toggles it; a
    // right press on a game selects it for its menu; a left double press launches it.
    enum class PressAction { kNone, kOpenMenu, kLaunch };
    enum class Button { kLeft, kMiddle, kRight };
    PressAction Press(RowId id, Button button, bool doubleClick);
    // Deletes the row and everything below it.
    void DeleteRow(RowId id);

    // Tree side of the list operations.
    RowId AppendMyGame(pugi::xml_node entry);
    void ReloadRecentList();
    void RemoveListEntryRows(pugi::xml_node entry);

    void ClearSelection();
    void Select(RowId id);  // adds to the selection
    bool Selected(RowId id) const;
    std::vector<RowId> Selection() const;

    // Rows in display order: top level and the children of expanded rows. Recomputed once after
    // a change, then indexed in constant time.
    std::size_t VisibleCount() const;
    RowId VisibleId(std::size_t index) const;
    VisibleRow VisibleAt(std::size_t index) const;
    // Display index of a row, or VisibleCount() when it is hidden or invalid.
    std::size_t VisibleIndexOf(RowId id) const;

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Row {
        pugi::xml_node node;
        const char* fixedCaption = nullptr;
        std::uint32_t parent = kNone, first = kNone, last = kNone, next = kNone, prev = kNone;
        std::uint32_t gen = 0;
        std::uint32_t depth = 0;
        std::uint8_t icon = 0;
        bool live = false, expanded = false, selected = false, listEntry = false;
    };

    RowId Id(std::uint32_t slot) const { return slot == kNone ? RowId{} : RowId{slot, rows_[slot].gen}; }
    const Row* Get(RowId id) const { return Valid(id) ? &rows_[id.slot] : nullptr; }
    std::uint32_t NewRow(std::uint32_t parent, std::uint32_t before);
    void AddLevel(std::uint32_t parent, pugi::xml_node node, bool listEntries);
    void Unlink(std::uint32_t slot);
    void Retire(std::uint32_t slot);
    void DeleteChildren(std::uint32_t slot);
    void MarkChanged() { visibleDirty_ = true; }
    void RebuildVisible() const;

    std::vector<Row> rows_;
    std::vector<std::uint32_t> free_;
    std::size_t liveCount_ = 0;
    std::uint32_t firstTop_ = kNone, lastTop_ = kNone;
    RowId recent_, mine_;
    std::vector<std::uint32_t> selected_;
    mutable std::vector<std::uint32_t> visible_;
    mutable bool visibleDirty_ = true;
};

}  // namespace xyf
