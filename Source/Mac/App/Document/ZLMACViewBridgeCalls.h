#pragma once

// The bridge's view-state and search operations the toolbar and find commands use, under
// their own names. Until the bridge has one, its call here stores nothing and finds nothing,
// as a timeline without that state would; each wrapper goes once the bridge has them all.

#include <string>

#include "Bridge/ZLBRGDocumentBridge.h"

namespace ZLMACViewBridgeCalls {

#define ZLMAC_BRIDGE_SETTER(name)                                                                                     \
    template <class Bridge>                                                                                           \
    void name(Bridge& bridge, bool value)                                                                             \
    {                                                                                                                 \
        if constexpr (requires { bridge.name(value); })                                                               \
            bridge.name(value);                                                                                       \
    }

#define ZLMAC_BRIDGE_FIND(name)                                                                                       \
    template <class Bridge>                                                                                           \
    std::string name(Bridge& bridge, const std::string& text)                                                         \
    {                                                                                                                 \
        if constexpr (requires { bridge.name(text); })                                                                \
            return std::string(bridge.name(text));                                                                    \
        else                                                                                                          \
            return std::string();                                                                                     \
    }

ZLMAC_BRIDGE_SETTER(setRelationshipViewMode)
ZLMAC_BRIDGE_SETTER(setInspectorIsOpen)
ZLMAC_BRIDGE_SETTER(setFilterIsActive)

// The hit as Base64 JSON; "" when nothing matches or the text is empty.
ZLMAC_BRIDGE_FIND(performSearchForString)
ZLMAC_BRIDGE_FIND(findNextForString)
ZLMAC_BRIDGE_FIND(findPreviousForString)

#undef ZLMAC_BRIDGE_SETTER
#undef ZLMAC_BRIDGE_FIND

}
