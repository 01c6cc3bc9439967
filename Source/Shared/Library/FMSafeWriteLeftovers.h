#pragma once

#include <string>
#include <vector>

#include "Library/FMSafeWriteTypes.h"

namespace FMLibrary {

// Removes what safe writes of the targets left beside them when they were stopped between
// their steps (a process killed, the power gone): their temporary files, those of a safe write
// of such a temporary (a writer of whole files may write its file safely), and the earlier
// files kept during a commit, which nothing reads again. Only files of exactly those names go;
// a user's "notes.txt.saving-draft" stays, as does a folder of any name. Each folder is listed
// once. A Document's are looked for beside the file a link names, where its writes go; an
// OwnFile's beside the entry itself. A sweep may run beside live saves, in this process or
// another: it looks at a folder only while it holds the writer's lock of lockFolder (of the
// folder itself when none is given), taken without waiting and held by no save of this process,
// so it takes nothing of a staged set; and it removes a file only while it holds the file's own
// lock (flock, exclusive), taken without waiting, which a single safe write holds on each file it
// makes beside its target until the file takes its place or goes. A file this process may not
// open is left. A link there (the earlier entry of an own file that was a link), which cannot be
// locked, goes as it is. A user's file whose leftovers may be all that is left of it (one that is
// gone, or does not read) is not swept. Answers the paths removed.
std::vector<std::string> RemoveSafeWriteLeftovers(const std::vector<std::string>& targets,
                                                  FMSafeTarget kind = FMSafeTarget::OwnFile,
                                                  const std::string& lockFolder = {});

}
