#pragma once

#include <filesystem>
#include <string_view>

#include "data/startup/status.h"

namespace sonarch {

// File changes that a crash cannot leave half done: the new content is
// written and flushed under a temporary name, then renamed over the target,
// so the target holds either its old or its new content.

// Renames `from` over `to` and flushes the folder.
Status ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Copies `from` to `to`.
Status CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);
// Writes `content` as the whole of `path`.
Status WriteFileSafely(const std::filesystem::path& path, std::string_view content);

}  // namespace sonarch
