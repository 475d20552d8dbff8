// What the build target decides, decided here alone from the flag the DOS
// build's compiler options set (KT_DOS_BUILD), or the flag of a host test
// of the DOS build's fast paths (KT_DOS_FAST_PATH_ON_HOST); code asks these
// instead.
//
// KT_NEAR_SEGMENT: one 64 KiB near segment holds the code, the constants,
// the variables and the stack, and each large buffer lies in a segment of
// its own, reached through a far view (the DOS build).
// KT_HOST_FAST_PATH: the host's fast paths are built (the unpacker's flat
// expansions, the file sum's SSE2 adds, larger reads, the installer's one
// write per chunk of output); else the DOS build's (the unpacker's
// expansion arena).
//
// A build chooses its code by the files it compiles (the host/ and msdos/
// folders of install/ and checktable/); the constants below are for what
// only a size tells apart.
#pragma once

#if defined(KT_DOS_BUILD) && KT_DOS_BUILD
#define KT_NEAR_SEGMENT 1
#define KT_HOST_FAST_PATH 0
#elif defined(KT_DOS_FAST_PATH_ON_HOST) && KT_DOS_FAST_PATH_ON_HOST
// A host build of the DOS build's fast paths, for their tests.
#define KT_NEAR_SEGMENT 0
#define KT_HOST_FAST_PATH 0
#else
#define KT_NEAR_SEGMENT 0
#define KT_HOST_FAST_PATH 1
#endif

namespace dos {

inline constexpr bool NEAR_SEGMENT = KT_NEAR_SEGMENT != 0;
inline constexpr bool HOST_FAST_PATH = KT_HOST_FAST_PATH != 0;

}  // namespace dos
