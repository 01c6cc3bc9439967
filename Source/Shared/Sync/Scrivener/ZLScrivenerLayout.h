#pragma once

#include <string_view>

// Where a Scrivener package keeps what the sync reads and writes. Paths are relative to the
// package folder; element and attribute names are those of the project file.
namespace ZLScrivenerLayout {

// The package folder and the one XML project file inside it.
inline constexpr std::string_view kPackageExtension = "scriv";
inline constexpr std::string_view kProjectFileExtension = "scrivx";
inline constexpr std::string_view kProjectFilePattern = "*.scrivx";

// Any file here means some application has the project open.
inline constexpr std::string_view kLockFile = "Files/user.lock";
// Our own lock, byte for byte: two lines, each ended by a line feed.
inline constexpr std::string_view kLockFileText = "app: Zell Timeline 2\nplatform: mac\n";
// A copy of the project file as it stood before the latest save.
inline constexpr std::string_view kBinderBackup = "Files/binder.autosave";

// Synopsis files below format 2: "Files/Docs/<N>_synopsis.txt", with the older
// "Files/<N>_synopsis.txt" used when only that one exists (N = binder ID number).
inline constexpr std::string_view kFilesFolder = "Files";
inline constexpr std::string_view kDocsFolder = "Files/Docs";
inline constexpr std::string_view kSynopsisSuffix = "_synopsis.txt";
// From format 2 on: "Files/Data/<UUID>/synopsis.txt".
inline constexpr std::string_view kDataFolder = "Files/Data";
inline constexpr std::string_view kSynopsisFile = "synopsis.txt";

// The format from which fields are typed and items live in per-UUID folders; anything
// older, missing or unreadable counts as the old format.
inline constexpr double kTypedFormatVersion = 2.0;
inline constexpr double kOldFormatVersion = 1.5;

// Project file elements and attributes.
inline constexpr const char* kRootElement = "ScrivenerProject";
inline constexpr const char* kVersionAttribute = "Version";
inline constexpr const char* kModIdAttribute = "ModID";
inline constexpr const char* kCreatorAttribute = "Creator";
inline constexpr const char* kModifiedAttribute = "Modified";
inline constexpr const char* kDeviceAttribute = "Device";
inline constexpr const char* kBinderElement = "Binder";
inline constexpr const char* kBinderItemElement = "BinderItem";
inline constexpr const char* kChildrenElement = "Children";
inline constexpr const char* kTitleElement = "Title";
inline constexpr const char* kIdAttribute = "ID";
inline constexpr const char* kUuidAttribute = "UUID";
inline constexpr const char* kTypeAttribute = "Type";
inline constexpr const char* kColorAttribute = "Color";
inline constexpr const char* kColorElement = "Color";

inline constexpr const char* kLabelSettingsElement = "LabelSettings";
inline constexpr const char* kLabelsElement = "Labels";
inline constexpr const char* kLabelElement = "Label";
inline constexpr const char* kStatusSettingsElement = "StatusSettings";
inline constexpr const char* kStatusItemsElement = "StatusItems";
inline constexpr const char* kStatusElement = "Status";
inline constexpr const char* kKeywordsElement = "Keywords";
inline constexpr const char* kKeywordElement = "Keyword";

inline constexpr const char* kCustomMetaDataSettingsElement = "CustomMetaDataSettings";
inline constexpr const char* kMetaDataFieldElement = "MetaDataField";
inline constexpr const char* kWrapsAttribute = "Wraps";
inline constexpr const char* kAbsoluteAttribute = "Absolute";
inline constexpr const char* kDateTypeAttribute = "DateType";
inline constexpr const char* kDateFormatElement = "DateFormat";
inline constexpr const char* kListOptionsElement = "ListOptions";
inline constexpr const char* kOptionElement = "Option";

// The program's own block.
inline constexpr const char* kUserProjectDataElement = "UserProjectData";
inline constexpr const char* kOwnBlockElement = "ZellTimeline";
inline constexpr const char* kUniqueSyncIdElement = "UniqueSyncId";
inline constexpr const char* kSyncNameElement = "ZellSyncName";
inline constexpr const char* kLastSyncDateElement = "LastSyncDate";
inline constexpr const char* kOldSyncDateElement = "ZellSyncDate";
inline constexpr const char* kSyncInboxElement = "SyncInbox";

// Field kinds of custom metadata.
inline constexpr int kTextField = 0;
inline constexpr int kDateField = 1;
inline constexpr int kCheckboxField = 2;
inline constexpr int kListField = 3;

}
