/*
 * Passes a received callback URL to the process-wide client, if one is set.
 */
#include "Bridge/ZLBRGXCallbackUrlDelegateBridge.h"

#include "Sync/ZLXCallbackUrlDelegate.h"

void ZLBRGXCallbackUrlDelegateBridge::receiveResponse(const std::string& url)
{
    if (gXCallbackUrlDelegate)
        gXCallbackUrlDelegate->ReceiveResponse(url);
}
