#pragma once

#include <optional>
#include <string>
#include <string_view>

// A core text as the platform takes it: read up to its first zero byte, and none when that
// part is not well-formed UTF-8.
std::optional<std::string> ZLBRGPlatformString(std::string_view bytes);
