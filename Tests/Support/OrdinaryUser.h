#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ZellTest {

// Runs body in a child process as an ordinary user, so that file modes bind as they do for
// the people the program serves: a superuser's writes pass a read-only folder, and CI runs as
// one. When this process is a superuser the child takes the "nobody" account, after handing
// it each of the paths given (and what they hold); otherwise it stays who it is. The body's
// assertions report in the child; the answer is false, with a failure here, when any failed
// or the child could not run.
bool RunAsOrdinaryUser(const std::vector<std::string>& handedOver, const std::function<void()>& body);

}
