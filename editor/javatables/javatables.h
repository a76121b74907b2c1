#pragma once
// The Java language of the code editor: the packed "Parser" data of the
// main form's JavaParser component, compiled from the Java highlighting
// script when the program is built.
#include <cstdint>
#include <vector>

// The RCDATA resource of the program module that holds the data.
inline constexpr const char* JavaParserResource = "JAVAPARSER";

// Registers the data as that resource; the program calls it before the
// main form loads its parser.
void RegisterJavaParserResource();

// The packed data (version 51, unpacked length, "WRZL" sequence).
std::vector<std::uint8_t> JavaParserData();
