#pragma once
// Shared pieces of the model tests: a temporary directory per test, a byte
// writer for hand-made stored records, and recorders of listener events.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "model/inlinecodestore.h"
#include "model/mainaccessors.h"
#include "model/objectmanager.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "platform/ui/dialogs.h"

class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Path = std::filesystem::temp_directory_path() /
               ("korvex-model-" + std::to_string(::getpid()) + "-" + (info ? info->name() : "x"));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TempDir() { std::filesystem::remove_all(Path); }
    std::string File(const std::string& name) const { return (Path / name).string(); }

    std::filesystem::path Path;
};

// A symbol whose Java name is its name.
inline std::unique_ptr<TSymbol> Sym(const std::string& name, std::uint8_t scope, std::uint8_t code = tcInteger,
                                    const std::string& typeName = "")
{
    return std::make_unique<TSymbol>(name, true, false, false, scope, typeName, code, name);
}

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian bytes written by hand, independent of the model's writers.
class Bytes {
public:
    Bytes& I32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Data.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& U8(std::uint8_t v)
    {
        Data.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& F32(float v)
    {
        std::uint32_t raw = 0;
        std::memcpy(&raw, &v, 4);
        return I32(static_cast<std::int32_t>(raw));
    }
    Bytes& F64(double v)
    {
        std::uint64_t raw = 0;
        std::memcpy(&raw, &v, 8);
        I32(static_cast<std::int32_t>(raw & 0xFFFFFFFFu));
        return I32(static_cast<std::int32_t>(raw >> 32));
    }
    Bytes& Str(const std::string& s)
    {
        I32(static_cast<std::int32_t>(s.size() + 1));
        Data += s;
        Data.push_back('\0');
        return *this;
    }
    Bytes& Raw(const std::string& s)
    {
        Data += s;
        return *this;
    }
    Bytes& Fill(size_t n, char c)
    {
        Data.append(n, c);
        return *this;
    }
    std::string Data;
};

// Answers every message box with the given button and records the texts.
class DialogRecorder {
public:
    explicit DialogRecorder(int answer = mrOk)
    {
        SetDialogAnswerer([this, answer](TDialogRequest& r) {
            Requests.push_back(r);
            return answer;
        });
    }
    ~DialogRecorder() { SetDialogAnswerer({}); }
    std::vector<TDialogRequest> Requests;
};

// Every test starts with no uses recorded and ends with no seam installed.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { ObjectManager().Clear(); }
    void TearDown() override
    {
        SetProcedurePeerFactory({});
        SetUnitPeerFactory({});
        SetInlineCodeStoreFactory({});
        SetNodeReferenceScanner({}, {});
        SetMainWindowProvider(nullptr);
        ObjectManager().Clear();
    }
    DialogRecorder Dialogs;
};
