#pragma once

#include <string>
#include <string_view>

namespace FMLibrary {

// Appends the text with "&", "<", ">" and the double quote turned into entities (the
// apostrophe stays), straight into the writer's buffer without a temporary copy.
void AppendXmlEscaped(std::string& buffer, std::string_view text);

}
