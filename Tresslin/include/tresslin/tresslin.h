/* Tresslin: a folder picker for other programs.
 *
 * Two C functions show the desktop's folder chooser and copy the path of the chosen folder,
 * encoded as the file system stores it (UTF-8 on a usual system), into the caller's buffer.
 * Each call runs on the caller's thread, shows a modal chooser and keeps nothing after it
 * returns. A caller without a running Qt application needs none: the library makes one for
 * the call and removes it again before returning. A caller with a running application
 * must call from that application's thread; a running application without widgets
 * (a bare QCoreApplication) cannot show the chooser, and the call returns 0.
 *
 * The path buffer must hold TRESSLIN_PATH_BUFFER_SIZE bytes; there is no length argument.
 * Both functions return 1 when a folder was chosen, after its path and the terminating NUL
 * byte have been copied into the buffer, and 0 otherwise, with the buffer untouched: on
 * cancel, when the chooser cannot be shown, when the choice is not an existing folder,
 * when its path with the NUL byte would not fit the buffer, and when pathBuffer is null.
 */
#ifndef TRESSLIN_TRESSLIN_H
#define TRESSLIN_TRESSLIN_H

#include <stdint.h>

#if defined(TRESSLIN_BUILDING)
#define TRESSLIN_EXPORT __attribute__((visibility("default")))
#else
#define TRESSLIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** Size in bytes of the caller's path buffer, the terminating NUL byte included. */
#define TRESSLIN_PATH_BUFFER_SIZE 260

/**
 * Shows the chooser over the whole folder tree.
 *
 * owner: the caller's window handle; accepted for compatibility and not used (the chooser
 *        is modal to the application).
 * pathBuffer: receives the chosen folder's path (TRESSLIN_PATH_BUFFER_SIZE bytes).
 * initialPath: folder selected when the chooser opens, or NULL for none; a folder that
 *        cannot be selected leaves the chooser without a selection.
 * title: text shown by the chooser, or NULL for "Choose a Path".
 */
TRESSLIN_EXPORT int32_t Browse(void* owner, char* pathBuffer, const char* initialPath,
                               const char* title);

/**
 * Shows the chooser over the tree below a special folder; the user cannot leave it.
 *
 * specialFolder: the folder's identifier, in the numbering of Windows' CSIDL values:
 *        0 the whole tree (as Browse), 5 and 12 documents, 13 music, 14 videos, 16 the
 *        desktop folder, 21 templates, 39 pictures (each the user's XDG user directory, or
 *        the home folder where none is configured), 40 the home folder. Another identifier,
 *        or a folder that does not exist, shows "Could not retrieve special folder
 *        location" in a message box titled "Tresslin" and returns 0.
 * The other arguments are as for Browse.
 */
TRESSLIN_EXPORT int32_t BrowseFromDesktop(void* owner, int32_t specialFolder, char* pathBuffer,
                                          const char* initialPath, const char* title);

#ifdef __cplusplus
}
#endif

#endif /* TRESSLIN_TRESSLIN_H */
