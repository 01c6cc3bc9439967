#include "Support/TestServices.h"

namespace ZellTest {

void InstallTestServices()
{
}

}
