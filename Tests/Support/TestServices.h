#pragma once

namespace ZellTest {

// Installs the in-memory host services every test runs against. Called once from the test main.
void InstallTestServices();

}
