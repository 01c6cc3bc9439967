#pragma once

#include <string>

// Where the application hands every callback URL it receives: the answer goes on to the
// process's callback-URL client, which runs the waiting request's callback.
class ZLBRGXCallbackUrlDelegateBridge {
public:
    ZLBRGXCallbackUrlDelegateBridge() = delete;

    // The whole URL as received. Nothing happens before the client is installed; an answer
    // that is not under the client's own prefix is ignored by the client.
    static void receiveResponse(const std::string& url);
};
