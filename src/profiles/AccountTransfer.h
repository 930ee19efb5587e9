#pragma once
#include "profiles/GameLists.h"
#include "profiles/ProfileStore.h"
#include "platform/Prompter.h"

#include <cstddef>
#include <optional>
#include <string>

namespace xyf {

// Account files: a whole profile document in the stored form of a profile file. Export writes
// the current profile; import merges an account file's saved accounts and favourites into it.
class AccountTransfer {
public:
    AccountTransfer(ProfileStore& store, GameLists& lists, Prompter& prompter)
        : store_(store), lists_(lists), prompter_(prompter) {}

    // file: what the save dialog gave, nothing when it was cancelled.
    void ExportAccounts(const std::optional<std::string>& file);

    // file: what the open dialog gave, nothing when it was cancelled. Only a regular file of at
    // most kMaxAccountFileBytes is read; anything else is a broken account file. Throws Error
    // when the file cannot be opened or read, or when its document lacks one of the two folders
    // read; both are checked before anything merges, so nothing changes then.
    void ImportAccounts(const std::optional<std::string>& file);
    // The import after the file was read, on its bytes as stored.
    void ImportAccountBytes(std::string stored);

    static constexpr std::size_t kMaxAccountFileBytes = 64u << 20;

private:
    ProfileStore& store_;
    GameLists& lists_;
    Prompter& prompter_;
};

inline constexpr const char* kExportFailedText = "导出帐号失败！无法写入文件，请确保有相应权限！";
inline constexpr const char* kExportDoneText = "您的帐号已成功导出，请妥善保管您的帐号。";
inline constexpr const char* kImportFailedText = "导入帐号失败！文件格式错误或已损坏！";
inline constexpr const char* kImportDoneText = "您的帐号已成功导入到游戏大厅！";

}  // namespace xyf
