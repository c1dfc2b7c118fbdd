// LZ expansion: reading files packed by the classic COMPRESS tool (the
// distribution's "*.??_" files) as if they were plain files.
//
// Handles: LZOpenFile and LZInit answer a plain file descriptor for a file that
// is not compressed (so it can be copied or read unchanged) and an LZ handle
// (LZ_MIN_HANDLE and up) for a compressed one. LZRead, LZSeek, LZCopy,
// CopyLZFile and LZClose take either kind. Failures are the negative LZERROR_*
// codes; a damaged or truncated compressed file never yields more than the bytes
// it really holds.
#pragma once

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;

#ifndef RT_OFSTRUCT_DEFINED
#define RT_OFSTRUCT_DEFINED
constexpr int OFS_MAXPATHNAME = 128;

// What an open call found out about a file. szPathName holds the full path,
// cut to fit when it is longer (it is informational).
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;      // classic DOS error: 2 file not found, 3 path not found, 5 access denied
  BYTE reserved[4];
  char szPathName[OFS_MAXPATHNAME];
};
using LPOFSTRUCT = OFSTRUCT*;

constexpr WORD OF_READ = 0x0000;
constexpr WORD OF_WRITE = 0x0001;
constexpr WORD OF_READWRITE = 0x0002;
constexpr WORD OF_SHARE_COMPAT = 0x0000;
constexpr WORD OF_SHARE_EXCLUSIVE = 0x0010;
constexpr WORD OF_SHARE_DENY_WRITE = 0x0020;
constexpr WORD OF_SHARE_DENY_READ = 0x0030;
constexpr WORD OF_SHARE_DENY_NONE = 0x0040;
constexpr WORD OF_PARSE = 0x0100;
constexpr WORD OF_DELETE = 0x0200;
constexpr WORD OF_VERIFY = 0x0400;
constexpr WORD OF_CANCEL = 0x0800;
constexpr WORD OF_CREATE = 0x1000;
constexpr WORD OF_PROMPT = 0x2000;
constexpr WORD OF_EXIST = 0x4000;
constexpr WORD OF_REOPEN = 0x8000;
#endif

constexpr int LZERROR_BADINHANDLE = -1;
constexpr int LZERROR_BADOUTHANDLE = -2;
constexpr int LZERROR_READ = -3;
constexpr int LZERROR_WRITE = -4;
constexpr int LZERROR_GLOBALLOC = -5;
constexpr int LZERROR_GLOBLOCK = -6;
constexpr int LZERROR_BADVALUE = -7;
constexpr int LZERROR_UNKNOWNALG = -8;

constexpr HFILE LZ_MIN_HANDLE = 0x400;
constexpr int LZ_MAX_HANDLES = 256;

int LZStart();
void LZDone();

// Opens `name`. OF_READ looks the name up without regard to case when it is
// not found as spelled, then tries the compressed name (last character of the
// name replaced by '_', or '_' appended to an extension shorter than three);
// a compressed file answers an LZ handle. OF_CREATE, OF_WRITE and OF_READWRITE
// answer a plain descriptor. OF_EXIST and OF_DELETE answer 1 and leave nothing
// open; OF_PARSE only fills `of`. `of` may be null.
HFILE LZOpenFile(LPCSTR name, LPOFSTRUCT of, WORD style);

// Takes over the open descriptor `source`: answers an LZ handle if the file is
// compressed (LZClose then closes the descriptor too), `source` itself
// (rewound) if not, or an LZERROR_* code (the descriptor stays the caller's).
HFILE LZInit(HFILE source);

int LZRead(HFILE file, LPSTR buffer, int count);    // bytes read or LZERROR_*
LONG LZSeek(HFILE file, LONG offset, int origin);    // origin 0 start, 1 current, 2 end
void LZClose(HFILE file);

// Copy from the source's present position to its end into the plain descriptor
// `dest`, expanding a compressed source. Answers the number of bytes written
// or LZERROR_*; after a read error the bytes expanded before it are written.
LONG LZCopy(HFILE source, HFILE dest);
LONG CopyLZFile(HFILE source, HFILE dest);

// The name a compressed file had before packing ("diskorax.ex_" with the 'e'
// kept in its header gives "diskorax.exe"); a plain file's name is copied
// unchanged. `buffer` must hold strlen(source) + 1 bytes. Answers 1 or LZERROR_*.
int GetExpandedName(LPCSTR source, LPSTR buffer);

RT_API_END
