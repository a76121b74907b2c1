#pragma once
// A small exFAT file system for a test: an image in the test's folder, made
// by mkfs.exfat, on a loop device, mounted through FUSE (exfat-fuse). A file
// system without hard links, whose removed files linger while open, as
// FAT sticks and many network shares behave. Unmounted and its loop device
// let go when it goes, also when the test failed.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

class TExfatDisk {
public:
    TExfatDisk(const std::string& image, const std::string& mountPoint, const char* size) : MountPoint(mountPoint)
    {
        Problem = Missing();
        if (!Problem.empty())
            return;
        std::filesystem::create_directories(mountPoint);
        if (!Run("truncate -s " + std::string(size) + " '" + image + "' && mkfs.exfat '" + image + "'")) {
            Problem = "mkfs.exfat cannot make an image";
            return;
        }
        Loop = Output("losetup -f --show '" + image + "'");
        if (Loop.empty()) {
            Problem = "no loop device can be had";
            return;
        }
        Mounted = Run("mount.exfat-fuse '" + Loop + "' '" + mountPoint + "'");
        if (!Mounted)
            Problem = "mount.exfat-fuse cannot mount " + Loop;
    }
    ~TExfatDisk()
    {
        if (Mounted && ::umount2(MountPoint.c_str(), 0) != 0)
            ::umount2(MountPoint.c_str(), MNT_DETACH);
        if (!Loop.empty())
            Run("losetup -d '" + Loop + "'");
    }
    TExfatDisk(const TExfatDisk&) = delete;
    TExfatDisk& operator=(const TExfatDisk&) = delete;

    bool IsMounted() const { return Mounted; }
    // Why it is not.
    const std::string& Why() const { return Problem; }

private:
    static std::string Missing()
    {
        struct stat st {};
        if (::geteuid() != 0)
            return "mounting a file system needs root";
        if (::stat("/dev/fuse", &st) != 0)
            return "there is no /dev/fuse";
        if (::stat("/dev/loop-control", &st) != 0)
            return "there is no /dev/loop-control";
        if (!Run("command -v mkfs.exfat && command -v mount.exfat-fuse && command -v losetup"))
            return "exfatprogs or exfat-fuse is not installed";
        return {};
    }
    static bool Run(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0; }
    static std::string Output(const std::string& command)
    {
        std::string out;
        if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            if (::pclose(pipe) != 0)
                out.clear();
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        return out;
    }

    std::string MountPoint;
    std::string Loop;
    std::string Problem;
    bool Mounted = false;
};
