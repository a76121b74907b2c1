// A test module: with KORVEX_EXPORT_REGISTER_SERVER it exports
// "DllRegisterServer", which records in the environment that it ran.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int KorvexTestModuleLoaded() { return 1; }

#ifdef KORVEX_EXPORT_REGISTER_SERVER
extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
{
    setenv("KORVEX_TEST_REGISTERED", "1", 1);
    return 0;
}
#endif
