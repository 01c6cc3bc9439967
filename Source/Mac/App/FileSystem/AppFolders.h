#pragma once

#include <optional>
#include <string>
#include <vector>

class ZLFileSystemDelegate;

// The application's per-user folders as the shell asks for them (start-up clean-up, custom
// templates, crash reports, backups), located and made by the file-system service so that
// the shell and the core agree on them, with the listings and access tests that go with them.
class AppFolders {
public:
    // Over the installed file-system service.
    AppFolders();
    explicit AppFolders(ZLFileSystemDelegate& files);

    // Each is made, with its parents, when missing; empty when it cannot be made. An
    // existing folder is answered unchanged. The create flag is not read: callers rely on
    // the folder being there.
    std::string applicationSupportFolder() const;
    std::string applicationSupportSubFolderWithName_createIfNeeded(const std::string& name, bool createIfNeeded) const;
    std::string applicationCacheFolder() const;
    std::string applicationCacheSubFolderWithName_createIfNeeded(const std::string& name, bool createIfNeeded) const;

    // The folder's entries whose extension equals type, ignoring letter case (every entry
    // when there is no type), sorted by name: as full paths or as names. None when the
    // folder cannot be read.
    std::optional<std::vector<std::string>> pathsForContentsOfType_atPath(const std::optional<std::string>& type,
                                                                         const std::string& path) const;
    std::optional<std::vector<std::string>> filenamesForContentsOfType_atPath(const std::optional<std::string>& type,
                                                                             const std::string& path) const;

    // Whether this process may read and write, or read, the path.
    static bool pathHasReadWriteAccess(const std::string& path);
    static bool pathHasReadAccess(const std::string& path);

private:
    ZLFileSystemDelegate* m_files;
};
