// Loaded by the module tests under its Windows spelling "KORVEXTESTMOD.DLL".
extern "C" int KorvexTestModAnswer() { return 507; }
