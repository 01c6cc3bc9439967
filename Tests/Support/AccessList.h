#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZellTest {

// The extended attribute that holds a file's access list (ACL).
inline constexpr const char* kAccessListAttribute = "system.posix_acl_access";
// The one that holds the access list a folder gives the files made in it.
inline constexpr const char* kDefaultAccessListAttribute = "system.posix_acl_default";

// One entry of an access list: whose it is and what it allows (read 4, write 2, run 1); a
// named user's or group's entry also holds the id.
struct AccessEntry {
    enum Tag : std::uint16_t { Owner = 0x01, User = 0x02, OwningGroup = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
    Tag tag;
    std::uint16_t permissions;
    std::uint32_t id = 0xFFFFFFFFu;
};

// An access list as the system keeps it in its attribute, made here so that no tool is needed;
// the entries go in the system's order (by tag, then id).
std::string AccessListValue(const std::vector<AccessEntry>& entries);

// The access list of a file its owner reads and writes and one other user (4321) may only
// read, the owning group and everyone else nothing: a private file shared with one person.
std::string ReadableByOneOtherUser();

// Sets the attribute on the file; false, with a failure that says so, when the test folder's
// file system takes no such attribute, so that no test passes without checking.
bool SetAttribute(const std::string& path, const std::string& name, const std::string& value);

// The attribute's value; empty when the file has none.
std::string AttributeOf(const std::string& path, const std::string& name);

}
