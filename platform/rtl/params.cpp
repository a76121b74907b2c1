#include "platform/rtl/params.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace {

struct TArguments {
    std::mutex Lock;
    bool Known = false;
    std::vector<std::string> List;
};

TArguments& Arguments()
{
    static TArguments args;
    return args;
}

std::vector<std::string> ReadOwnCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> list;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\0', start);
        list.push_back(all.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return list;
}

std::vector<std::string> Snapshot()
{
    auto& args = Arguments();
    std::lock_guard guard(args.Lock);
    if (!args.Known) {
        args.List = ReadOwnCommandLine();
        args.Known = true;
    }
    return args.List;
}

} // namespace

int ParamCount()
{
    const auto list = Snapshot();
    return list.empty() ? 0 : static_cast<int>(list.size()) - 1;
}

std::string ParamStr(int index)
{
    const auto list = Snapshot();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return {};
    return list[static_cast<size_t>(index)];
}

void SetProgramArguments(std::vector<std::string> arguments)
{
    auto& args = Arguments();
    std::lock_guard guard(args.Lock);
    args.List = std::move(arguments);
    args.Known = true;
}
