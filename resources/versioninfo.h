#pragma once
// The program's version record (layout in platform/win/verinfo.h): compiled
// into the program file's ".korvex_version" section, where the version
// reader finds it by file name, and registered as the RT_VERSION resource
// "1" of HInstance() (RegisterKorvexResources calls this; it runs once).
#include <cstdint>
#include <span>

void RegisterVersionInfo();
// The record's bytes as compiled in.
std::span<const std::uint8_t> ProgramVersionRecord();
