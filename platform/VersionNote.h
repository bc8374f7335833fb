#pragma once
// The version block of an executable: an ELF note that the build writes and GetFileVersionParts reads back.
#include <cstdint>

namespace VersionNote {
constexpr char Name[] = "Zorvane";    // note owner, NUL included in the note's name size
constexpr uint32_t Type = 0x5a560001; // "ZV" version, layout 1
constexpr char Section[] = ".note.zorvane.version";

// The note's bytes as the linker lays them out: header, padded name, four 32-bit version parts.
struct Layout {
    uint32_t namesz;
    uint32_t descsz;
    uint32_t type;
    char name[8];
    uint32_t parts[4]; // major, minor, release, build
};
} // namespace VersionNote

// Put one VORPLEX_VERSION_NOTE(a, b, c, d) into a source file of an executable.
#define VORPLEX_VERSION_NOTE(a, b, c, d)                                                                               \
    extern "C" __attribute__((section(".note.zorvane.version"), used, aligned(4)))                                     \
    const VersionNote::Layout zorvane_version_note = {                                                                 \
        sizeof(VersionNote::Name), 16, VersionNote::Type, "Zorvane", {a, b, c, d}}
