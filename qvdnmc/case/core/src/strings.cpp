/*
 * Maps fixed message numbers to the program's user-facing texts.
 */
#include "dnmc/case/strings.h"

#include <map>

namespace dnmc {

// The table is built once, on the first call. An id it lacks, such as 1 or 12, returns a reference
// to a static empty string, so the result stays valid for the program's life.
const std::string& LoadResString(int id) {
    // Lines within a message are separated by carriage returns ("\r"), not newlines.
    static const std::map<int, std::string> table = {
        {2, "Please type numbers only, no text or punctuation."},
        {3, "Please type whole numbers only."},
        {4, "Please type a number like '3.5', no text or punctuation."},
        {5, "Changes have been made to the current worksheet. \r\r Would you like to save the "
            "changes?"},
        {6, "File does not exist."},
        {7, "Invalid File Type"},
        {8, "This data file appears to be created by a later version of the Dunmarrow. \r\rTo "
            "open this file, you must install the later version."},
        {9, "File cannot be opened."},
        {10, "Unable to save to file"},
        {11, "saved."},
        {13, ", or one of its components, was not found. \r\rPlease reinstall the program."},
        {17, "Your entry has been truncated to fit the data entry cell."},
        // The program file is qvdnmc on this system.
        {21, "The files qvdnmc and DNMC.BDF, normally a matched set, have inconsistent version "
             "numbers. You may need to reinstall the program."},
    };
    static const std::string none;
    const auto it = table.find(id);
    return it == table.end() ? none : it->second;
}

} // namespace dnmc
