#include "javatools/wire/debugprotocol.h"

#include <charconv>
#include <cstring>

namespace {

constexpr int FieldSize = 1024;

// Reads the fields after the code byte, each up to its line feed and never
// past the payload: a field cut by the payload's end ends there, one that is
// missing is empty (an integer 0). A field is taken whole, blanks included
// (a watch value "Hello World" stays one text).
class FieldReader {
public:
    FieldReader(const char* payload, int length) : Pos(payload + 1), End(payload + length) {}

    bool Text(char (&field)[FieldSize])
    {
        const auto rest = static_cast<size_t>(End - Pos);
        const char* newline = static_cast<const char*>(std::memchr(Pos, '\n', rest));
        const size_t size = newline ? static_cast<size_t>(newline - Pos) : rest;
        if (size >= FieldSize)
            return false;
        std::memcpy(field, Pos, size);
        field[size] = '\0';
        Pos = newline ? newline + 1 : End;
        return true;
    }

    bool Integer(int& value)
    {
        const bool missing = Pos == End;
        char text[FieldSize];
        if (!Text(text))
            return false;
        if (missing) {
            value = 0;
            return true;
        }
        const char* last = text + std::strlen(text);
        const auto [end, error] = std::from_chars(text, last, value);
        return error == std::errc() && end == last && end != text;
    }

private:
    const char* Pos;
    const char* End;
};

bool HasLineFeed(const char* text)
{
    return std::strchr(text, '\n') != nullptr;
}

// The commands that are their code alone: a frame that carries more after
// one of them is no such command (a stray run of their code's byte must not
// let a program run before its breakpoints are set).
bool TakesNoFields(unsigned char code)
{
    switch (code) {
    case DBG_CONTINUE:
    case DBG_STEP_INTO:
    case DBG_STEP_OVER:
    case DBG_RESUME:
    case DBG_STEP:
    case DBG_GET_VALUE:
    case DBG_BEGIN_EVAL:
    case DBG_INDEX_ARRAY:
    case DBG_STOPPED:
        return true;
    default:
        return false;
    }
}

} // namespace

void VDDebugProtocol::Dispatch(const char* payload, int length)
{
    if (!payload || length <= 0)
        return;
    if (length > 1 && TakesNoFields(static_cast<unsigned char>(payload[0])))
        return;
    FieldReader fields(payload, length);
    char a[FieldSize];
    char b[FieldSize];
    char c[FieldSize];
    int n = 0;
    switch (static_cast<unsigned char>(payload[0])) {
    case DBG_CONTINUE: OnContinue(); break;
    case DBG_STEP_INTO: OnStepInto(); break;
    case DBG_STEP_OVER: OnStepOver(); break;
    case DBG_SET_BREAKPOINT:
        if (fields.Text(a) && fields.Text(b) && fields.Text(c) && fields.Integer(n))
            OnSetBreakpoint(a, b, c, n);
        break;
    case DBG_CLEAR_BREAKPOINT:
        if (fields.Text(a) && fields.Text(b) && fields.Text(c) && fields.Integer(n))
            OnClearBreakpoint(a, b, c, n);
        break;
    case DBG_RESUME: OnResume(); break;
    case DBG_STEP: OnStep(); break;
    case DBG_GET_VALUE: OnGetValue(); break;
    case DBG_PUSH_FIELD:
        if (fields.Text(a) && fields.Text(b))
            OnPushField(a, b);
        break;
    case DBG_PUSH_LOCAL:
        if (fields.Text(a))
            OnPushLocal(a);
        break;
    case DBG_BEGIN_EVAL: OnBeginEval(); break;
    case DBG_PUSH_INT:
        if (fields.Integer(n))
            OnPushInt(n);
        break;
    case DBG_INDEX_ARRAY: OnIndexArray(); break;
    case DBG_CLASS_LOCATED:
        if (fields.Text(a))
            OnClassLocated(a);
        break;
    case DBG_LINE_REACHED:
        if (fields.Integer(n))
            OnLineReached(n);
        break;
    case DBG_STOPPED: OnStopped(); break;
    case DBG_VALUE:
        if (fields.Text(a))
            OnValue(a);
        break;
    default: break; // 0, 4, 5, 8 and 21-255 are not commands
    }
}

bool VDDebugProtocol::SendFrame(unsigned char code, const char* const* texts, int textCount, const int* number)
{
    for (int i = 0; i < textCount; ++i)
        if (!texts[i] || HasLineFeed(texts[i]))
            return false;
    const auto lock = LockSend();
    char* area = GetBuffer();
    if (!area)
        return false;
    int length = 0;
    auto put = [&](const char* data, size_t size) {
        if (length + static_cast<int>(size) > DBG_MAX_PAYLOAD)
            return false;
        std::memcpy(area + length, data, size);
        length += static_cast<int>(size);
        return true;
    };
    const char codeByte = static_cast<char>(code);
    if (!put(&codeByte, 1))
        return false;
    for (int i = 0; i < textCount; ++i)
        if (!put(texts[i], std::strlen(texts[i])) || !put("\n", 1))
            return false;
    if (number) {
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *number);
        (void)error; // an int always fits in 16 characters
        if (!put(digits, static_cast<size_t>(end - digits)) || !put("\n", 1))
            return false;
    }
    Send(length);
    return true;
}

bool VDDebugProtocol::SendContinue() { return SendFrame(DBG_CONTINUE, nullptr, 0, nullptr); }
bool VDDebugProtocol::SendStepInto() { return SendFrame(DBG_STEP_INTO, nullptr, 0, nullptr); }
bool VDDebugProtocol::SendStepOver() { return SendFrame(DBG_STEP_OVER, nullptr, 0, nullptr); }

bool VDDebugProtocol::SendSetBreakpoint(const char* className, const char* method, const char* signature, int line)
{
    const char* texts[] = {className, method, signature};
    return SendFrame(DBG_SET_BREAKPOINT, texts, 3, &line);
}

bool VDDebugProtocol::SendClearBreakpoint(const char* className, const char* method, const char* signature, int line)
{
    const char* texts[] = {className, method, signature};
    return SendFrame(DBG_CLEAR_BREAKPOINT, texts, 3, &line);
}

bool VDDebugProtocol::SendResume() { return SendFrame(DBG_RESUME, nullptr, 0, nullptr); }
bool VDDebugProtocol::SendStep() { return SendFrame(DBG_STEP, nullptr, 0, nullptr); }
bool VDDebugProtocol::SendGetValue() { return SendFrame(DBG_GET_VALUE, nullptr, 0, nullptr); }

bool VDDebugProtocol::SendPushField(const char* name, const char* signature)
{
    const char* texts[] = {name, signature};
    return SendFrame(DBG_PUSH_FIELD, texts, 2, nullptr);
}

bool VDDebugProtocol::SendPushLocal(const char* name) { return SendFrame(DBG_PUSH_LOCAL, &name, 1, nullptr); }
bool VDDebugProtocol::SendBeginEval() { return SendFrame(DBG_BEGIN_EVAL, nullptr, 0, nullptr); }
bool VDDebugProtocol::SendPushInt(int value) { return SendFrame(DBG_PUSH_INT, nullptr, 0, &value); }
bool VDDebugProtocol::SendIndexArray() { return SendFrame(DBG_INDEX_ARRAY, nullptr, 0, nullptr); }

bool VDDebugProtocol::SendClassLocated(const char* name) { return SendFrame(DBG_CLASS_LOCATED, &name, 1, nullptr); }
bool VDDebugProtocol::SendLineReached(int line) { return SendFrame(DBG_LINE_REACHED, nullptr, 0, &line); }
bool VDDebugProtocol::SendStopped() { return SendFrame(DBG_STOPPED, nullptr, 0, nullptr); }
bool VDDebugProtocol::SendValue(const char* text) { return SendFrame(DBG_VALUE, &text, 1, nullptr); }
