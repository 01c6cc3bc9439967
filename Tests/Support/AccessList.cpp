/*
 * Builds access lists as raw attribute bytes, and writes and reads extended attributes through the
 * system calls. A test can pass the built bytes to the setter, then read the attribute back and
 * compare the two strings byte for byte.
 */
#include "Support/AccessList.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace ZellTest {

namespace {

// The version of the attribute's layout, and every number in it, little-endian.
constexpr std::uint32_t kAccessListVersion = 2;

void AppendNumber(std::string& bytes, std::uint32_t number, int size)
{
    // Lowest byte first: 4321 (0x10E1) in four bytes becomes E1 10 00 00.
    for (int index = 0; index < size; ++index)
        bytes.push_back(static_cast<char>((number >> (8 * index)) & 0xFF));
}

}

std::string AccessListValue(const std::vector<AccessEntry>& entries)
{
    std::string bytes;
    // The version takes 4 bytes and each entry 8, so five entries make 44 bytes.
    AppendNumber(bytes, kAccessListVersion, 4);
    for (const AccessEntry& entry : entries) {
        AppendNumber(bytes, entry.tag, 2);
        AppendNumber(bytes, entry.permissions, 2);
        AppendNumber(bytes, entry.id, 4);
    }
    return bytes;
}

bool SetAttribute(const std::string& path, const std::string& name, const std::string& value)
{
    if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0)
        return true;
    ADD_FAILURE() << "The test folder's file system does not take the attribute " << name << " on " << path << ": "
                  << std::strerror(errno) << "; this test checks nothing there.";
    return false;
}

std::string AttributeOf(const std::string& path, const std::string& name)
{
    // A size of 0 only asks for the length. An error and an empty value both return an empty
    // string.
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size <= 0)
        return std::string();
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t read = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    // The value may change between the two calls, so only the bytes really read are kept.
    value.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return value;
}

std::string ReadableByOneOtherUser()
{
    // The mask also limits the named user, so it must allow read too.
    return AccessListValue({{AccessEntry::Owner, 6},
                            {AccessEntry::User, 4, 4321},
                            {AccessEntry::OwningGroup, 0},
                            {AccessEntry::Mask, 4},
                            {AccessEntry::Other, 0}});
}

}
