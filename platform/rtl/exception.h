#pragma once
// The run-time library's exception family: every failure carries a message.
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    const std::string& GetMessage() const { return Message; }
    void SetMessage(std::string message) { Message = std::move(message); }

protected:
    std::string Message;
};

#define KORVEX_EXCEPTION_CLASS(Name, Base)                     \
    class Name : public Base {                                 \
    public:                                                    \
        using Base::Base;                                      \
    };

KORVEX_EXCEPTION_CLASS(EConvertError, Exception)
KORVEX_EXCEPTION_CLASS(EStreamError, Exception)
KORVEX_EXCEPTION_CLASS(EReadError, EStreamError)
KORVEX_EXCEPTION_CLASS(EWriteError, EStreamError)
KORVEX_EXCEPTION_CLASS(EFilerError, EStreamError)
KORVEX_EXCEPTION_CLASS(EFOpenError, EStreamError)
KORVEX_EXCEPTION_CLASS(EFCreateError, EStreamError)
KORVEX_EXCEPTION_CLASS(EListError, Exception)
KORVEX_EXCEPTION_CLASS(EStringListError, Exception)
KORVEX_EXCEPTION_CLASS(EAbort, Exception)
KORVEX_EXCEPTION_CLASS(EOSError, Exception)
KORVEX_EXCEPTION_CLASS(EInOutError, Exception)
KORVEX_EXCEPTION_CLASS(EOutOfMemory, Exception)
KORVEX_EXCEPTION_CLASS(EAssignError, Exception)

// Raises EAbort with an empty message: the silent exception of the class library.
[[noreturn]] void Abort();
