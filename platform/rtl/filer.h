#pragma once
// TReader/TWriter of the class library: tagged values (one tag byte, then
// the value's bytes) as the containers' load and store hooks use them.
#include <cstdint>
#include <string>

class TStream;

enum TFilerValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
};

class TWriter {
public:
    TWriter(TStream& stream, int bufSize = 1024);
    void WriteString(const std::string& s);   // vaString up to 255 bytes, else vaLString
    void WriteInteger(std::int32_t value);    // the shortest of vaInt8/16/32
    void WriteBoolean(bool value);            // vaTrue / vaFalse
    void WriteDouble(double value);           // vaExtended: an 80-bit extended value
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteValue(TFilerValueType value);
    TStream& GetStream() { return Stream; }

private:
    TStream& Stream;
};

// A value of another type than asked for raises EReadError
// "Invalid property value"; the end of the stream raises "Stream read error".
class TReader {
public:
    TReader(TStream& stream, int bufSize = 1024);
    std::string ReadString();
    std::int32_t ReadInteger();
    bool ReadBoolean();
    double ReadDouble();
    void ReadListBegin() { CheckValue(vaList); }
    void ReadListEnd() { CheckValue(vaNull); }
    bool EndOfList();
    TFilerValueType NextValue();
    TFilerValueType ReadValue();
    TStream& GetStream() { return Stream; }

private:
    void CheckValue(TFilerValueType expected);
    TStream& Stream;
};
