#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EngineRig.h"

namespace testing_support {

// A small file system of its own (tmpfs) that a test can fill to the last byte, as a
// phone's full storage is. Mounting needs root; mount() is null where it cannot be had.
class SmallDisk {
public:
    static std::unique_ptr<SmallDisk> mount(std::size_t kilobytes) {
        if (geteuid() != 0) return nullptr;
        auto disk = std::unique_ptr<SmallDisk>(new SmallDisk);
        std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", disk->root_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) return nullptr;
        disk->mounted_ = true;
        return disk;
    }
    ~SmallDisk() {
        if (mounted_) umount2(root_.path().c_str(), MNT_DETACH);
    }
    const std::string& path() const { return root_.path(); }

    // Writes a filler file until the disk refuses another byte, then gives back `leaveKilobytes`.
    void fill(std::size_t leaveKilobytes = 0) {
        std::FILE* filler = std::fopen((path() + "/filler").c_str(), "ab");
        if (!filler) return;
        std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {}
        for (int i = 0; i < 4096 && std::fputc('x', filler) != EOF && std::fflush(filler) == 0; ++i) {}
        std::fclose(filler);
        if (leaveKilobytes == 0) return;
        std::error_code ignored;
        auto size = std::filesystem::file_size(path() + "/filler", ignored);
        std::filesystem::resize_file(path() + "/filler", size > leaveKilobytes * 1024 ? size - leaveKilobytes * 1024 : 0, ignored);
    }
    void makeRoom() {
        std::error_code ignored;
        std::filesystem::remove(path() + "/filler", ignored);
    }

private:
    SmallDisk() = default;
    TempDir root_;
    bool mounted_ = false;
};

}  // namespace testing_support
