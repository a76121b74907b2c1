#pragma once
// Bit, byte and word helpers; drive and volume queries; file and directory
// helpers. Error codes: 0 success, else an errno value.
//
// Drives on Linux: the drive ' ' is the current directory and the drive C
// the directory that fixed "c:\" locations map to; other letters name no
// drive. Volume labels and media IDs have no meaning here and answer ENODEV.
// Paths accept '\' as well as '/'. No routine changes the current directory.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/stdate.h"
#include "platform/rtl/findfile.h"

class TStrings;

enum DiskClass {
    Floppy360,
    Floppy720,
    Floppy12,
    Floppy144,
    OtherFloppy,
    HardDisk,
    RamDisk,
    UnknownDisk,
    InvalidDrive,
    RemoteDrive,
    CDRomDisk
};

#pragma pack(push, 1)
struct MediaIDType {
    std::uint16_t InfoLevel = 0;
    std::uint32_t SerialNumber = 0;
    char VolumeLabel[11] = {};
    char FileSystemID[8] = {};
};
#pragma pack(pop)

// forInclusion: true when the entry is offered for the list, false when a
// subdirectory is offered for descent.
using TIncludeItemFunc = std::function<bool(const TSearchRec& sr, bool forInclusion)>;

std::int16_t MakeInteger16(std::uint8_t h, std::uint8_t l);
std::uint16_t MakeWord(std::uint8_t h, std::uint8_t l);
std::uint8_t SwapNibble(std::uint8_t b);
std::uint32_t SwapWord(std::uint32_t l);
void SetFlag(std::uint16_t& flags, std::uint16_t flagMask);
void ClearFlag(std::uint16_t& flags, std::uint16_t flagMask);
bool FlagIsSet(std::uint16_t flags, std::uint16_t flagMask); // any bit of the mask
void SetByteFlag(std::uint8_t& flags, std::uint8_t flagMask);
void ClearByteFlag(std::uint8_t& flags, std::uint8_t flagMask);
bool ByteFlagIsSet(std::uint8_t flags, std::uint8_t flagMask); // any bit of the mask
void SetLongFlag(std::int32_t& flags, std::int32_t flagMask);
void ClearLongFlag(std::int32_t& flags, std::int32_t flagMask);
bool LongFlagIsSet(std::int32_t flags, std::int32_t flagMask); // all bits of the mask
void ExchangeBytes(std::uint8_t& i, std::uint8_t& j);
void ExchangeWords(std::uint16_t& i, std::uint16_t& j);
void ExchangeLongInts(std::int32_t& i, std::int32_t& j);
void ExchangeStructs(void* i, void* j, std::uint32_t size);
void FillWord(void* dest, std::uint32_t count, std::uint16_t filler);
void FillStruct(void* dest, std::uint32_t count, const void* filler, std::uint32_t fillerSize);
void* AddWordToPtr(void* p, std::uint16_t w);
std::uint16_t MinWord(std::uint16_t a, std::uint16_t b);
std::uint16_t Maxword(std::uint16_t a, std::uint16_t b);
std::int32_t MinLong(std::int32_t a, std::int32_t b);
std::int32_t MaxLong(std::int32_t a, std::int32_t b);
long double MinFloat(long double f1, long double f2);
long double MaxFloat(long double f1, long double f2);
std::uint16_t MidWord(std::uint16_t w1, std::uint16_t w2, std::uint16_t w3);
std::int32_t MidLong(std::int32_t l1, std::int32_t l2, std::int32_t l3);
long double MidFloat(long double f1, long double f2, long double f3);
std::int32_t SignL(std::int32_t l);
std::int32_t SignF(long double f);

bool GetDiskInfo(char driveLetter, std::uint64_t& clustersAvailable, std::uint64_t& totalClusters,
                 std::uint32_t& bytesPerSector, std::uint32_t& sectorsPerCluster);
bool GetDiskSpace(char driveLetter, double& userSpaceAvail, double& totalSpaceAvail, double& diskSize);
DiskClass GetDiskClass(char drive);
bool FlushOsBuffers(int handle);
int FileHandlesLeft(int maxNeeded);
int ReadVolumeLabel(std::string& volName, char drive);
int WriteVolumeLabel(const std::string& volName, char drive);
int DeleteVolumeLabel(char drive);
int GetMediaID(char drive, MediaIDType& mediaIDRec);
int SetMediaID(char drive, MediaIDType& mediaIDRec);
bool ValidDrive(char drive);

bool IsDirectory(const std::string& dirName);
int IsDirectoryEmpty(const std::string& s);
int IsFileHidden(const std::string& s);
int IsFileSystem(const std::string& s);
int IsFileReadOnly(const std::string& s);
int IsFileArchive(const std::string& s);
// Two names of one file (same device and inode). errorCode: 1 the first
// cannot be read, 2 the second's directory does not exist.
bool SameFile(const std::string& filePath1, const std::string& filePath2, int& errorCode);
// 0 success, 1 source missing or unopenable, 2 destination cannot be created
// (also when it is the source itself), 3 read error, 4 write error, 5 the
// source's date cannot be read. A failed copy leaves no destination behind.
int CopyFile(const std::string& srcPath, const std::string& destPath);
// Raise Exception "Invalid starting directory" when startDir is no directory.
void EnumerateFiles(const std::string& startDir, TStrings* fl, bool subDirs, const TIncludeItemFunc& includeItem);
void EnumerateDirectories(const std::string& startDir, TStrings* fl, bool subDirs,
                          const TIncludeItemFunc& includeItem);
TStDateTimeRec FileTimeToStDateTime(std::int32_t fileTime);
std::int32_t StDateTimeToFileTime(const TStDateTimeRec& fileTime);
