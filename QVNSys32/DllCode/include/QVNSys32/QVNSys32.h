// The exports of libQVNSys32.so, the support-information library. C linkage, undecorated
// names; strings are NUL-terminated 8-bit texts owned by the caller, which the library only
// reads during the call. None of the calls returns a value or keeps anything afterwards.
#pragma once

#define QVNSYS32_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/// Shows the technical-support dialog modally over `parentWindow` (a QWidget* of the
/// calling thread, which runs a QApplication) for the product installed in `productPath`
/// (null counts as empty). A null window shows only the message "Unable to display the
/// QVNOstrelle dialog.". Returns when the user has closed the dialog.
QVNSYS32_API void GetAppInfo(const char* productPath, void* parentWindow);

/// GetAppInfo; a non-empty `extraText` also makes every full report end with the contents
/// of the product folder's QVNSysOut.txt.
QVNSYS32_API void GetAppInfoEx(const char* productPath, void* parentWindow, const char* extraText);

/// Writes the full support report QVNOstrelle.txt into `productPath` (else a documents
/// folder) without a dialog, and does not open it. Works without a QApplication too; a
/// report that cannot be written is then reported on standard error.
QVNSYS32_API void WriteAppInfoToFile(const char* productPath);

typedef void (*GetAppInfoFn)(const char*, void*);
typedef void (*GetAppInfoExFn)(const char*, void*, const char*);
typedef void (*WriteAppInfoToFileFn)(const char*);

#ifdef __cplusplus
}
#endif
