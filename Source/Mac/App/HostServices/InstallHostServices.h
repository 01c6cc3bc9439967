#pragma once

struct PlatformServices;

// Builds the core's host services over the platform's and installs them through
// ZLInstallHostServices, together with the callback-URL client. The first call of main,
// before any document opens. The services live as long as platform.installedHostServices;
// dropping it (or the platform) puts back the services installed before. False, installing
// nothing, when the platform lacks one of its services.
bool InstallHostServices(PlatformServices& platform);
