#pragma once

#include <string>

// Moves a file or folder to a new name in one step, never replacing what is there: false,
// moving nothing, when the target exists or the move fails. errno tells why.
bool MoveItemWithoutReplacing(const std::string& source, const std::string& destination);
