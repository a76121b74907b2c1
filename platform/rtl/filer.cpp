#include "platform/rtl/filer.h"

#include <cmath>
#include <cstring>

#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace {

[[noreturn]] void RaiseInvalidValue()
{
    throw EReadError("Invalid property value");
}

// 80-bit extended: 64-bit mantissa with an explicit integer bit, 15-bit
// exponent biased by 16383, sign bit.
void DoubleToExtended(double value, unsigned char out[10])
{
    std::memset(out, 0, 10);
    std::uint16_t signExp = std::signbit(value) ? 0x8000 : 0;
    std::uint64_t mantissa = 0;
    if (std::isnan(value)) {
        signExp |= 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        signExp |= 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (value != 0.0) {
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
        mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        signExp |= static_cast<std::uint16_t>(exponent - 1 + 16383);
    }
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(mantissa >> (8 * i));
    out[8] = static_cast<unsigned char>(signExp);
    out[9] = static_cast<unsigned char>(signExp >> 8);
}

double ExtendedToDouble(const unsigned char in[10])
{
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    const std::uint16_t signExp = static_cast<std::uint16_t>(in[8] | (in[9] << 8));
    const bool negative = signExp & 0x8000;
    const int exponent = signExp & 0x7FFF;
    double value;
    if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? INFINITY : NAN;
    else if (mantissa == 0)
        value = 0.0;
    else
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

} // namespace

TWriter::TWriter(TStream& stream, int) : Stream(stream) {}

void TWriter::WriteValue(TFilerValueType value) { Stream.WriteUInt8(value); }

void TWriter::WriteString(const std::string& s)
{
    if (s.size() <= 255) {
        WriteValue(vaString);
        Stream.WriteUInt8(static_cast<std::uint8_t>(s.size()));
    } else {
        WriteValue(vaLString);
        Stream.WriteInt32(static_cast<std::int32_t>(s.size()));
    }
    Stream.WriteBytes(s);
}

void TWriter::WriteInteger(std::int32_t value)
{
    if (value >= -128 && value <= 127) {
        WriteValue(vaInt8);
        Stream.WriteInt8(static_cast<std::int8_t>(value));
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(vaInt16);
        Stream.WriteInt16(static_cast<std::int16_t>(value));
    } else {
        WriteValue(vaInt32);
        Stream.WriteInt32(value);
    }
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

void TWriter::WriteDouble(double value)
{
    unsigned char bytes[10];
    DoubleToExtended(value, bytes);
    WriteValue(vaExtended);
    Stream.WriteBuffer(bytes, 10);
}

TReader::TReader(TStream& stream, int) : Stream(stream) {}

TFilerValueType TReader::ReadValue() { return static_cast<TFilerValueType>(Stream.ReadUInt8()); }

TFilerValueType TReader::NextValue()
{
    const TFilerValueType value = ReadValue();
    Stream.Seek(-1, soFromCurrent);
    return value;
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::CheckValue(TFilerValueType expected)
{
    if (ReadValue() != expected)
        RaiseInvalidValue();
}

std::string TReader::ReadString()
{
    const TFilerValueType type = ReadValue();
    std::int64_t length;
    if (type == vaString)
        length = Stream.ReadUInt8();
    else if (type == vaLString)
        length = Stream.ReadInt32();
    else
        RaiseInvalidValue();
    // A length beyond the data raises "Stream read error", naming the file.
    return Stream.ReadBytes(length);
}

std::int32_t TReader::ReadInteger()
{
    switch (ReadValue()) {
    case vaInt8:
        return Stream.ReadInt8();
    case vaInt16:
        return Stream.ReadInt16();
    case vaInt32:
        return Stream.ReadInt32();
    default:
        RaiseInvalidValue();
    }
}

bool TReader::ReadBoolean()
{
    const TFilerValueType type = ReadValue();
    if (type != vaTrue && type != vaFalse)
        RaiseInvalidValue();
    return type == vaTrue;
}

double TReader::ReadDouble()
{
    const TFilerValueType type = ReadValue();
    if (type == vaInt8 || type == vaInt16 || type == vaInt32) {
        Stream.Seek(-1, soFromCurrent);
        return ReadInteger();
    }
    if (type != vaExtended)
        RaiseInvalidValue();
    unsigned char bytes[10];
    Stream.ReadBuffer(bytes, 10);
    return ExtendedToDouble(bytes);
}
