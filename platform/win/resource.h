#pragma once
// Resources of a module: named byte blocks of a type, compiled into the
// program and registered at start-up by the directory that owns them.
#include <cstdint>
#include <string>
#include <vector>

using HINSTANCE = const void*;

// Resource types: numbered types as "#<n>", named types by their name.
inline const std::string RT_CURSOR = "#1";
inline const std::string RT_BITMAP = "#2";
inline const std::string RT_STRING = "#6";
inline const std::string RT_RCDATA = "#10";
inline const std::string RT_VERSION = "#16";
inline const std::string RT_ANICURSOR = "#21";

// The program module: the one whose resources the program carries.
HINSTANCE HInstance();

// Names and types compare case-insensitively; a later registration of the
// same name and type replaces the earlier one.
void RegisterResource(HINSTANCE module, const std::string& type, const std::string& name,
                      std::vector<std::uint8_t> data);
// Null when the module has no such resource.
const std::vector<std::uint8_t>* FindResourceData(HINSTANCE module, const std::string& name, const std::string& type);
