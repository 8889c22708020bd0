// The handlers that play the system's functions for a program on the emulated core,
// each over the same code that plays the platform roles for the host build.
#pragma once

#include "sandbox/wince/SystemExports.h"

namespace sandbox::wince::handlers {

// Memory: the process's heap and virtual memory.
void localAlloc(ImportCall& call);
void localFree(ImportCall& call);
void virtualAlloc(ImportCall& call);
void virtualFree(ImportCall& call);

// Files and their enumeration.
void createFile(ImportCall& call);
void readFile(ImportCall& call);
void writeFile(ImportCall& call);
void flushFileBuffers(ImportCall& call);
void setFilePointer(ImportCall& call);
void getFileSize(ImportCall& call);
void closeHandle(ImportCall& call);
void deleteFile(ImportCall& call);
void findFirstFile(ImportCall& call);
void findNextFile(ImportCall& call);
void findClose(ImportCall& call);

// The system's queries and the thread.
void getVersionEx(ImportCall& call);
void getSystemInfo(ImportCall& call);
void getLastError(ImportCall& call);
void getTickCount(ImportCall& call);
void outputDebugString(ImportCall& call);
void exitThread(ImportCall& call);

}  // namespace sandbox::wince::handlers
