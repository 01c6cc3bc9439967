#pragma once

// Run once when the application starts, before any document opens: removes the cache
// folders "OpenDocuments", "Downloads" and "TempSaving", so no working folder of an earlier
// run survives.
void ClearStartupCacheFolders();
