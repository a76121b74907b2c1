#pragma once
// Format with the class library's rules: %[index:][-][width][.precision]type,
// types d u x s f e g n m p c and %%; a mismatch raises EConvertError.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

class TVarRec {
public:
    TVarRec(int v) : Value(static_cast<std::int64_t>(v)) {}
    TVarRec(unsigned v) : Value(static_cast<std::int64_t>(v)) {}
    TVarRec(long v) : Value(static_cast<std::int64_t>(v)) {}
    TVarRec(unsigned long v) : Value(static_cast<std::int64_t>(v)) {}
    TVarRec(long long v) : Value(static_cast<std::int64_t>(v)) {}
    TVarRec(unsigned long long v) : Value(static_cast<std::int64_t>(v)) {}
    TVarRec(double v) : Value(v) {}
    TVarRec(char v) : Value(std::string(1, v)) {}
    TVarRec(const char* v) : Value(std::string(v ? v : "")) {}
    TVarRec(std::string v) : Value(std::move(v)) {}
    TVarRec(const void* v) : Value(v) {}

    std::variant<std::int64_t, double, std::string, const void*> Value;
};

std::string Format(const std::string& format, std::initializer_list<TVarRec> args);
std::string Format(const std::string& format, const TVarRec* args, int count);
