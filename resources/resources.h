#pragma once
// Registers the program's compiled-in resources under HInstance(); callers
// that look a resource up call it first (it runs once).
void RegisterKorvexResources();
